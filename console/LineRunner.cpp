/*
 * Takes command text through compiling, bus transfer and formatting, one line at a time or as a
 * pass over a range, and scans the bus for devices. RunPass calls RunLine for each line and lets
 * hooks watch, stop or cancel between lines. The remaining functions turn line numbers, addresses
 * and the bus state into messages.
 */
#include "console/LineRunner.h"

#include "bus/TPI2C.h"

#include "platform/Conversion.h"

namespace kestrin::console {

LineRunner::LineRunner(bus::TPI2C& driver, platform::MessagePump& pump,
                       platform::MessageService& messages)
    : driver_(driver), pump_(pump), messages_(messages) {}

// The word and result lists are members that each line reuses, so entries from `count` on may be
// left from an earlier line and must not be read.
LineOutcome LineRunner::RunLine(std::string_view line) {
    LineOutcome outcome;
    if (line.size() > kMaxCommandLineLength && CutLosesCommands(line)) {
        outcome.kind = LineOutcome::Kind::TooLong;
        return outcome;
    }
    std::int16_t count = 0;
    CompileLine(line, count, words_, messages_, &outcome.error, &outcome.notices);
    // A count of 0 also stands for a comment or a blank line. Only a position that has moved away
    // from its initial npos marks a syntax error.
    if (outcome.error.position != std::string::npos) {
        outcome.kind = LineOutcome::Kind::SyntaxError;
        return outcome;
    }
    if (count <= 0) return outcome;
    driver_.ExecuteCommands(count, words_, results_);
    outcome.kind = LineOutcome::Kind::Executed;
    outcome.result = FormatResultLine(count, results_);
    return outcome;
}

PassEnd LineRunner::RunPass(int first, int last, const std::function<std::string(int line)>& lineAt,
                            const PassHooks& hooks) {
    PassEnd end;
    for (int line = first; line <= last; ++line) {
        if (hooks.cancelRequested && hooks.cancelRequested()) {
            end.cancelledBefore = line;
            return end;
        }
        if (hooks.beforeLine) hooks.beforeLine(line);
        const LineOutcome outcome = RunLine(lineAt(line));
        end.syntaxError = end.syntaxError || outcome.kind == LineOutcome::Kind::SyntaxError;
        if (outcome.kind == LineOutcome::Kind::TooLong && !end.firstTooLong)
            end.firstTooLong = line;
        const bool goOn = !hooks.afterLine || hooks.afterLine(line, outcome);
        pump_.ProcessPendingMessages();
        if (!goOn) break;
    }
    return end;
}

std::string TooLongLineStatus(int line) {
    return "Line " + std::to_string(line + 1) + " not sent: " + kTooLongLineReason;
}

void ScanForDevices(bus::TPI2C& driver, const std::function<void(std::uint8_t adr)>& onDevice) {
    // The counter is an int because a byte would wrap from FE to 00 and the loop would not end.
    for (int adr = 0x00; adr <= 0xFE; adr += 2) {
        const auto address = static_cast<std::uint8_t>(adr);
        if (driver.ProbeAddress(address)) onDevice(address);
    }
}

std::string DeviceLine(std::uint8_t adr) {
    return "Dev: " + platform::IntToHex(adr, 2);
}

namespace {

// The prefix alone would also match other bus errors, so the SDA text must be present too.
bool SdaHeldLow(const std::string& busState) {
    return busState.rfind(bus::kBusErrorText, 0) == 0 &&
           busState.find(bus::kSdaLowText) != std::string::npos;
}

std::string TrimmedEnd(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

// A state without the error prefix means the bus itself raised no complaint, so the advice is
// about the setup. "I2C Error:SDA low " gives "No device answered: I2C Error:SDA low (try
// Extra/Free stuck bus)", its trailing blank trimmed so that only one stands before the bracket.
std::string NoDeviceLine(const std::string& busState) {
    if (busState.rfind(bus::kBusErrorText, 0) != 0) {
        return "No device answered (check the port, the profile in Extra/Settings and the "
               "adapter)";
    }
    std::string line = "No device answered: " + TrimmedEnd(busState);
    if (SdaHeldLow(busState)) line += " (try Extra/Free stuck bus)";
    return line;
}

std::string BusStateHint(const std::string& busState) {
    if (!SdaHeldLow(busState)) return {};
    return "SDA is held low. A device stopped in the middle of a read lets go after a few "
           "clocks: Extra/Free stuck bus gives them.";
}

} // namespace kestrin::console
