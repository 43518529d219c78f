/*
 * Reads numbers in C notation from the command line and writes them back as lower-case hex.
 * ReadLeadingNumber does the scanning; ParseCNumber adds the demand that the whole text be used,
 * and the address and bounded parsers add their ranges on top. Bad input comes back as nullopt
 * from the first two and as std::invalid_argument, with the text quoted, from the range checks.
 */
#include "cli/I2cToolsNumbers.h"

#include "platform/Conversion.h"

#include <cctype>
#include <stdexcept>

namespace kestrin::cli {

namespace {

/// The value of c as a digit of base, or nothing when base has no such digit.
std::optional<int> DigitIn(char c, int base) {
    const int digit = platform::HexDigitValue(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    return digit;
}

// i2c-tools write their numbers in lower case: 0x5a.
std::string HexDigits(std::uint32_t value, int digits) {
    std::string text = platform::IntToHex(value, digits);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "0x" + text;
}

std::string Quoted(std::string_view text) {
    return "'" + platform::PrintableText(text) + "'";
}

} // namespace

// Stops at the first character that is no digit of the base and reports how much was used, so a
// caller can go on from there: "0x10r" gives 16 with length 4.
std::optional<LeadingNumber> ReadLeadingNumber(std::string_view text) {
    std::size_t pos = 0;
    int base = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        pos = 2;
    } else if (!text.empty() && text[0] == '0') {
        base = 8; // the leading 0 is a digit of its own: "0" alone is zero
    }
    const std::size_t digitsFrom = pos;
    std::uint64_t value = 0;
    while (pos < text.size()) {
        const auto digit = DigitIn(text[pos], base);
        if (!digit) break;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(*digit);
        // Clamping on each round holds the value at the ceiling however many digits follow, while
        // those digits still count towards the length.
        if (value > kNumberTooLarge) value = kNumberTooLarge;
        ++pos;
    }
    // No digit was read: empty text, a bare "0x", or a first character that is no digit.
    if (pos == digitsFrom) return std::nullopt;
    return LeadingNumber{value, pos};
}

std::optional<std::uint64_t> ParseCNumber(std::string_view text) {
    const auto number = ReadLeadingNumber(text);
    // Refuses trailing characters. "08" fails here too: the leading 0 selects octal, 8 is no octal
    // digit, and the length stays 1.
    if (!number || number->length != text.size()) return std::nullopt;
    return number->value;
}

std::uint8_t ParseChipAddress(std::string_view text, bool allowAll) {
    const auto value = ParseCNumber(text);
    if (!value) {
        throw std::invalid_argument("chip address " + Quoted(text) +
                                    " is not a number (0x50, 80 or 0120)");
    }
    const std::uint64_t first = allowAll ? 0 : kFirstRegularAddress;
    const std::uint64_t last = allowAll ? kLastAddress : kLastRegularAddress;
    if (*value < first || *value > last) {
        std::string message = "chip address " + Quoted(text) + " is outside " +
                              HexDigits(static_cast<std::uint32_t>(first), 2) + " to " +
                              HexDigits(static_cast<std::uint32_t>(last), 2);
        if (!allowAll) message += " (-a allows 0x00 to 0x7f)";
        // A value of 0x80 to 0xff may be an address with the read/write bit included, so the
        // message shows it shifted right: 0xa0 is chip 0x50.
        if (*value > kLastAddress && *value <= 0xFF) {
            message += "; addresses here have 7 bits: the write address " +
                       HexDigits(static_cast<std::uint32_t>(*value), 2) + " is chip " +
                       HexDigits(static_cast<std::uint32_t>(*value >> 1), 2);
        }
        throw std::invalid_argument(message);
    }
    return static_cast<std::uint8_t>(*value);
}

bool LooksLikeBusNumber(std::string_view text) {
    // Plain decimal only: "1" and "0" qualify, while "0x50" and "010" carry a C prefix and do not.
    if (text.empty() || (text[0] == '0' && text.size() > 1)) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string BusNumberRefusal(std::string_view text, std::string_view command,
                             const std::vector<std::string>& rest, bool chipComesFirst) {
    std::string message = Quoted(text) +
                          " stands where i2c-tools take the bus number, and there is no bus "
                          "number here: --sim, --hw and --port choose the bus";
    if (!rest.empty()) {
        message += "; without it: kestrin-cli " + std::string(command);
        for (const std::string& argument : rest)
            message += " " + platform::PrintableText(argument);
    }
    // A chip meant in decimal gets its hex form, the way the chip address is written here.
    const auto value = ParseCNumber(text);
    // Only added when the number fits a 7-bit address: 80 is shown as 0x50, 200 gets no such note.
    if (chipComesFirst && value && *value <= kLastAddress) {
        message += " (chip " + platform::PrintableText(text) + " is " +
                   HexDigits(static_cast<std::uint32_t>(*value), 2) + ")";
    }
    return message;
}

std::uint32_t ParseBoundedNumber(std::string_view text, std::uint32_t max, std::string_view what) {
    const auto value = ParseCNumber(text);
    if (!value || *value > max) {
        // The upper limit is printed with two digits up to 0xff and with four above it.
        throw std::invalid_argument(std::string(what) + " " + Quoted(text) +
                                    " is not a number from 0x00 to " +
                                    HexDigits(max, max > 0xFF ? 4 : 2));
    }
    return static_cast<std::uint32_t>(*value);
}

std::string FormatHexByte(std::uint8_t value) {
    return HexDigits(value, 2);
}

std::string FormatHexWord(std::uint16_t value) {
    return HexDigits(value, 4);
}

} // namespace kestrin::cli
