/*
 * Settles which addresses to probe and how, and turns the answers into a text grid.
 * ChooseDetectRange picks the default limits and holds each given bound to them through
 * RangeBound, so a bad argument throws and no range comes back. FormatDetectGrid later takes that
 * range with the answers and builds one string. Nothing is kept between calls.
 */
#include "cli/DetectGrid.h"

#include "cli/I2cToolsNumbers.h"
#include "platform/Conversion.h"

#include <stdexcept>

namespace kestrin::cli {

ProbeKind ProbeFor(std::uint8_t address, ProbeChoice choice) {
    switch (choice) {
    case ProbeChoice::Write:
        return ProbeKind::Write;
    case ProbeChoice::Read:
        return ProbeKind::Read;
    case ProbeChoice::Auto:
        break;
    }
    // The explicit choices have returned by now, so the address counts only for Auto: 0x50 gives
    // Read, 0x48 gives Write.
    const bool readSafer =
        (address >= 0x30 && address <= 0x37) || (address >= 0x50 && address <= 0x5F);
    return readSafer ? ProbeKind::Read : ProbeKind::Write;
}

namespace {

std::uint8_t RangeBound(const std::string& text, const char* name, std::uint8_t low,
                        std::uint8_t high, bool all) {
    const auto value = ParseCNumber(text);
    if (!value) {
        throw std::invalid_argument(std::string(name) + " '" + platform::PrintableText(text) +
                                    "' is not a number (0x08, 8 or 010)");
    }
    // Compared at full width before the cast below; narrowed first, 0x150 would pass as 0x50.
    if (*value < low || *value > high) {
        std::string message = std::string(name) + " '" + platform::PrintableText(text) +
                              "' is outside " + FormatHexByte(low) + " to " + FormatHexByte(high);
        // The hint appears only where -a would help: 0x80 gets none, since it lies beyond the
        // wider range too.
        if (!all && (*value < kFirstRegularAddress || *value > kLastRegularAddress) &&
            *value <= kLastAddress) {
            message += " (-a allows 0x00 to 0x7f)";
        }
        throw std::invalid_argument(message);
    }
    return static_cast<std::uint8_t>(*value);
}

} // namespace

DetectRange ChooseDetectRange(const std::optional<std::string>& first,
                              const std::optional<std::string>& last, bool all) {
    DetectRange range;
    if (all) range = {0x00, kLastAddress};
    if (first.has_value() != last.has_value()) {
        // A lone number is most often i2cdetect's bus number, typed out of habit.
        throw std::invalid_argument("give both FIRST and LAST, or neither; there is no bus "
                                    "number: --sim, --hw and --port choose the bus");
    }
    // Past the check above, an empty FIRST means LAST is empty too, so both can be dereferenced
    // below.
    if (!first) return range;
    const std::uint8_t from = RangeBound(*first, "FIRST", range.first, range.last, all);
    const std::uint8_t to = RangeBound(*last, "LAST", range.first, range.last, all);
    // Equal bounds pass and give a range of one address.
    if (to < from) {
        throw std::invalid_argument("LAST '" + platform::PrintableText(*last) +
                                    "' is below FIRST " + FormatHexByte(from));
    }
    return {from, to};
}

std::string FormatDetectGrid(const DetectRange& range, const DetectAnswers& answers) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // Three blanks here and two before each digit put column 0's digit at offset 5, above the low
    // digit of a cell that follows the four-character "00: ".
    std::string grid = "   ";
    for (int column = 0; column < 16; ++column) {
        grid += "  ";
        grid += kDigits[column];
    }
    grid += '\n';
    for (int row = 0; row < 128; row += 16) {
        grid += FormatHexByte(static_cast<std::uint8_t>(row)).substr(2) + ": ";
        for (int column = 0; column < 16; ++column) {
            const int address = row + column;
            if (address < range.first || address > range.last) {
                grid += "   ";
            } else if (answers.test(static_cast<std::size_t>(address))) {
                grid += FormatHexByte(static_cast<std::uint8_t>(address)).substr(2) + ' ';
            } else {
                grid += "-- ";
            }
        }
        grid += '\n';
    }
    return grid;
}

} // namespace kestrin::cli
