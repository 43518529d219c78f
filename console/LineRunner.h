#pragma once
// One command line from its text to the bus and back to a result line, and the bus scan: the
// steps the window's Send, Repeat and I2C List share with kestrin-cli's run, line and scan.

#include "bus/TPI2C.h"
#include "console/CommandLanguage.h"
#include "platform/MessageService.h"
#include "platform/Services.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::console {

/// Why a TooLong line was not run, for the front ends' messages.
inline constexpr const char* kTooLongLineReason =
    "longer than 255 characters, with more than blanks or a comment after the 255th";

/// The status text of the window for the first TooLong line of a run (0-based `line`).
std::string TooLongLineStatus(int line);

/// What one line came to.
struct LineOutcome {
    enum class Kind {
        Nothing,     ///< empty, a comment, or only blanks: nothing went over the bus
        Executed,    ///< the words went over the bus; `result` holds the result line
        SyntaxError, ///< the line was skipped; `error` says where it stood
        TooLong,     ///< the line was skipped: its cut at 255 characters would drop commands
    };
    Kind kind = Kind::Nothing;
    std::string result;
    SyntaxErrorInfo error{std::string::npos, 0};
    /// Executed: where the line relies on an easily mistyped rule, for the front end to say.
    std::vector<LanguageNotice> notices;
};

/// How a pass over a range of lines ended.
struct PassEnd {
    bool syntaxError = false;           ///< at least one line of the pass had a syntax error
    std::optional<int> firstTooLong;    ///< the first line of the pass refused as TooLong
    std::optional<int> cancelledBefore; ///< the line before which the cancel check ended it
};

/// What a front end does around each line of a pass; both are optional.
struct PassHooks {
    /// Asked before every line; true ends the pass before that line.
    std::function<bool()> cancelRequested;
    /// Told just before a line runs (after the cancel check).
    std::function<void(int line)> beforeLine;
    /// Gets each line's outcome before the pump runs; false ends the pass after the pump.
    std::function<bool(int line, const LineOutcome& outcome)> afterLine;
};

class LineRunner {
  public:
    /// `messages` shows a syntax error the way the front end wants it (a box, or nothing).
    LineRunner(bus::TPI2C& driver, platform::MessagePump& pump, platform::MessageService& messages);

    /// Compiles, executes and formats one line; a line longer than 255 characters whose rest
    /// is more than blanks or a comment is not compiled at all (TooLong). A number that does not
    /// convert raises platform::ConversionError; nothing has gone over the bus then.
    LineOutcome RunLine(std::string_view line);

    /// Runs lines `first` to `last` in order, pumping messages after each one, so that a
    /// cancel request can arrive between two lines. `lineAt` gives a line's text when its turn
    /// comes, so a front end may change later lines while the pass runs.
    PassEnd RunPass(int first, int last, const std::function<std::string(int line)>& lineAt,
                    const PassHooks& hooks = {});

  private:
    bus::TPI2C& driver_;
    platform::MessagePump& pump_;
    platform::MessageService& messages_;
    CommandList words_{};
    CommandList results_{};
};

/// Probes every write address from 0x00 to 0xFE, each the write form of one 7-bit address;
/// `onDevice` gets each that acknowledges, at once, so that it may end the scan by raising.
void ScanForDevices(bus::TPI2C& driver, const std::function<void(std::uint8_t adr)>& onDevice);

/// The line a scan prints for a device that answered: "Dev: A0".
std::string DeviceLine(std::uint8_t adr);

/// The line a scan ends with when no device answered, so that silence never reads as a scan
/// still to come. `busState` is the status label after the scan ("I2C ok." or the failed bus
/// check, "I2C Error:SDA low "), which says whether the probes reached the bus at all.
std::string NoDeviceLine(const std::string& busState);

/// A hint for the status label's text: where the label says SDA is held low, where the cure
/// is (a device stuck in a read lets go after a few clocks); empty for every other text.
std::string BusStateHint(const std::string& busState);

} // namespace kestrin::console
