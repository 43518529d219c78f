#pragma once
// A value change dump of SDA, SCL and the charge-pump bit that waveform viewers open.

#include "sim/LineListener.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kestrin::sim {

/// A trace file that could not be written; the text names the file.
class TraceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Writes, in this form:
///   $timescale 1 ns $end, three 1-bit wires sda ('!'), scl ('"') and cp ('#') outside any
///   scope, every value at #0 (the moment the trace starts), then each change at its time in
///   ns since then, and on Close one last timestamp after the final change.
/// SDA and SCL are the bus levels (after the adapter's inversions); cp is the register bit.
/// Text is buffered and written in large pieces; Flush() and Close() push it out.
class VcdTrace final : public LineListener {
  public:
    /// Opens (truncates) the file and writes the header and the values at #0.
    VcdTrace(const std::filesystem::path& path, std::int64_t startNs, bool sda, bool scl,
             bool chargePump);
    /// Closes without throwing; a failure is reported on stderr.
    ~VcdTrace() override;

    VcdTrace(const VcdTrace&) = delete;
    VcdTrace& operator=(const VcdTrace&) = delete;

    void OnLineChange(const LineChange& change) override;
    void OnChargePump(bool level, std::int64_t nowNs);

    /// Writes what is buffered; throws TraceError when the file cannot take it.
    void Flush();
    /// Writes the last timestamp (at `endNs`, or 1 ns after the final change if that is later)
    /// and closes the file; throws TraceError on a write failure. Later calls do nothing.
    void Close(std::int64_t endNs);

    const std::filesystem::path& Path() const { return path_; }

  private:
    void Stamp(std::int64_t nowNs);
    void Value(bool level, char id);

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    std::string buffer_;
    std::int64_t startNs_;
    std::int64_t lastNs_ = 0; // relative time of the last timestamp written
    bool failed_ = false;
};

} // namespace kestrin::sim
