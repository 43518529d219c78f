#pragma once
// The progress of a long EEPROM job on stderr, for every command that moves a chip's bytes:
// "\r1024/32768 bytes, 4400 bytes/s, 0:07 left" while it runs, taken away again before the
// job's summary line. Only a terminal sees it; a file or a pipe gets the summary alone.

#include "cli/CliSession.h"
#include "eeprom/TransferRate.h"

#include <cstdint>
#include <functional>
#include <iosfwd>

namespace kestrin::cli {

class ProgressLine {
  public:
    ProgressLine(CliSession& session, std::int64_t total);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    /// `done` bytes are finished. False once Ctrl-C asks to stop: the job ends after the byte,
    /// page or chunk just done.
    bool Step(std::int64_t done);
    /// Takes the progress line away before a summary line.
    void Clear();
    /// Step as the callback of a job.
    std::function<bool(std::uint32_t)> Fn();

  private:
    std::ostream& err_;
    platform::TickCounter& ticks_;
    eeprom::TransferRate rate_;
    bool shown_;
    bool dirty_ = false;
    std::uint32_t drawnMs_ = 0;
};

} // namespace kestrin::cli
