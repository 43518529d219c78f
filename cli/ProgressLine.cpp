#include "cli/ProgressLine.h"

#include "cli/Interrupt.h"

#include <unistd.h>

#include <ostream>
#include <string>

namespace kestrin::cli {

namespace {

// A byte-by-byte job steps thousands of times a second; the terminal is redrawn a few times a
// second instead, and at the end.
constexpr std::uint32_t kRedrawMs = 100;

} // namespace

ProgressLine::ProgressLine(CliSession& session, std::int64_t total)
    : err_(session.Err()), ticks_(session.Ticks()), rate_(total, ticks_.NowMs()),
      shown_(::isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
    Clear();
}

bool ProgressLine::Step(std::int64_t done) {
    if (shown_) {
        const std::uint32_t now = ticks_.NowMs();
        rate_.Update(done, now);
        if (!dirty_ || now - drawnMs_ >= kRedrawMs || rate_.Done() == rate_.Total()) {
            const std::string rate = eeprom::RateText(rate_);
            err_ << '\r' << rate_.Done() << '/' << rate_.Total() << " bytes"
                 << (rate.empty() ? "" : ", " + rate) << "\x1b[K" << std::flush;
            dirty_ = true;
            drawnMs_ = now;
        }
    }
    return !Interrupted();
}

void ProgressLine::Clear() {
    if (dirty_) err_ << "\r\x1b[K" << std::flush;
    dirty_ = false;
}

std::function<bool(std::uint32_t)> ProgressLine::Fn() {
    return [this](std::uint32_t done) { return Step(done); };
}

} // namespace kestrin::cli
