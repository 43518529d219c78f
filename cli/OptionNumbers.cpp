/*
 * Turns an option's text into a number within its limits. Read() handles the syntax and answers
 * with a sign and a capped magnitude, and ParseOptionNumber() checks that against the range, so
 * each kind of refusal gets its own message.
 */
#include "cli/OptionNumbers.h"

#include "cli/CliSession.h"
#include "platform/Conversion.h"

#include <optional>

namespace kestrin::cli {

namespace {

/// The value of the text, saturated far above 32 bits so that a long number stays "too
/// large" without wrapping; a minus sign reads as a value below every minimum.
struct Reading {
    bool negative = false;
    std::uint64_t value = 0;
};

std::optional<Reading> Read(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    Reading reading;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        reading.negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Ends here for an empty text, a lone sign or a bare "0x" or "$": no digit follows.
    if (i == text.size()) return std::nullopt;
    constexpr std::uint64_t kSaturated = 1ull << 40;
    for (; i < text.size(); ++i) {
        const int digit = platform::HexDigitValue(text[i]);
        if (digit < 0 || digit >= base) return std::nullopt;
        // The value is at most 2^40 before this step, so times 16 plus 15 stays far below 2^64 and
        // cannot wrap.
        reading.value =
            reading.value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (reading.value > kSaturated) reading.value = kSaturated;
    }
    if (reading.value == 0) reading.negative = false; // "-0" is 0
    return reading;
}

} // namespace

std::uint32_t ParseOptionNumber(std::string_view option, std::string_view text, std::uint32_t min,
                                std::uint32_t max, const std::string& range) {
    const std::string named = std::string(option) + " '" + platform::PrintableText(text) + "'";
    const auto reading = Read(text);
    if (!reading) throw UsageError(named + " is no number (decimal, or hex after 0x or $)");
    // The sign needs its own test: "-5" is held as magnitude 5, which a minimum of 0 would let
    // through.
    if (reading->negative || reading->value < min)
        throw UsageError(named + " is too small: " + range);
    if (reading->value > max) throw UsageError(named + " is too large: " + range);
    return static_cast<std::uint32_t>(reading->value);
}

} // namespace kestrin::cli
