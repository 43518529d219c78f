#pragma once
// A value change dump of SDA, SCL and the charge-pump bit that waveform viewers open.

#include "platform/AtomicFile.h"
#include "platform/VcdText.h"
#include "sim/LineListener.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrin::sim {

/// A trace file that could not be written; the text names the file.
class TraceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Writes the form of VcdText into a file as the changes come. SDA and SCL are the bus levels
/// (after the adapter's inversions); cp is the register bit. Text is buffered and written in
/// large pieces; Flush() and Close() push it out. The file (platform::AtomicFile) is replaced
/// whole at Close(); until then an older trace of that name stays as it was.
class VcdTrace final : public LineListener {
  public:
    /// How long the lines stand idle in a trace that starts at its first edge, before that
    /// edge, so a viewer shows the levels the edge left.
    static constexpr std::int64_t kLeadNs = platform::VcdText::kLeadNs;

    /// Prepares the file and writes the header and the values at #0, the moment
    /// `startNs`.
    VcdTrace(const std::filesystem::path& path, std::int64_t startNs, bool sda, bool scl,
             bool chargePump);
    /// Prepares the file; #0 is set kLeadNs before the first change of SDA or SCL,
    /// and the values there are the ones before that change (a charge-pump bit that moved
    /// earlier counts with its last level). Used where setting up comes long before the bus's
    /// first edge, such as a calibration.
    struct AtFirstEdge {
        bool sda = true;
        bool scl = true;
        bool chargePump = false;
        std::string_view comment = platform::VcdText::kBenchComment;
    };
    VcdTrace(const std::filesystem::path& path, const AtFirstEdge& start);
    /// Closes without throwing; a failure is reported on stderr.
    ~VcdTrace() override;

    VcdTrace(const VcdTrace&) = delete;
    VcdTrace& operator=(const VcdTrace&) = delete;

    void OnLineChange(const LineChange& change) override;
    void OnChargePump(bool level, std::int64_t nowNs);

    /// Writes what is buffered; throws TraceError when the file cannot take it.
    void Flush();
    /// Writes the last timestamp (at `endNs`, or 1 ns after the final change if that is later)
    /// and closes the file; throws TraceError on a write failure that no Flush has reported.
    /// Later calls do nothing.
    void Close(std::int64_t endNs);

    const std::filesystem::path& Path() const { return path_; }

  private:
    void Open();
    void BeginAt(std::int64_t startNs);
    void WriteIfFull();
    /// Writes what is buffered; a failure is kept in failed_ and failure_.
    void WriteOut();

    std::filesystem::path path_;
    std::unique_ptr<platform::AtomicFile> file_; // null once closed
    platform::VcdText text_;
    std::optional<std::int64_t> startNs_; // none until the first edge in AtFirstEdge mode
    AtFirstEdge pending_;                 // the levels for #0 until then
    bool failed_ = false;
    std::string failure_;   // the system's reason for the first failed write
    bool reported_ = false; // a Flush has thrown failure_
};

} // namespace kestrin::sim
