#pragma once
// The number rules every typed value follows, and the error a text that breaks them raises.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrin::platform {

/// The text with every control spelled \xNN, so a message that quotes it is shown whole (a NUL
/// would end it, a line end would break it) and a terminal obeys nothing in it: the bytes below
/// 0x20 and 0x7F, the C1 controls U+0080 to U+009F byte by byte, and every byte that begins no
/// well-formed UTF-8 character. All other characters are kept as they are.
std::string PrintableText(std::string_view text);

/// A typed number that does not convert; its text quotes what was converted, so the user sees
/// which value to mend. `Typed()` is what the user typed, before any prefix the conversion put
/// in front of it, for front ends that word the error their own way.
class ConversionError : public std::runtime_error {
  public:
    explicit ConversionError(std::string_view converted) : ConversionError(converted, converted) {}
    ConversionError(std::string_view converted, std::string_view typed)
        : std::runtime_error("'" + PrintableText(converted) + "' is not a valid integer value"),
          typed_(typed) {}

    const std::string& Typed() const { return typed_; }

  private:
    std::string typed_;
};

/// A 32-bit whole number: leading blanks, an optional sign, decimal digits, or hex after "$"
/// or "0x". Hex values up to FFFFFFFF wrap into the signed range; decimal ones must fit.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

/// As TryStrToInt, raising ConversionError naming the text.
std::int32_t StrToInt(std::string_view text);

/// A hex value typed by the user: "$0" is put in front, so "" gives 0 and "G1" raises
/// ConversionError naming "$0G1".
std::int32_t HexTextToInt(std::string_view text);

/// The value of one hex digit ("0" to "9", "A" to "F", "a" to "f"), or -1 for any other character.
int HexDigitValue(char c);

/// Upper-case hex with exactly `digits` digits (the low 4 × digits bits).
std::string IntToHex(std::uint32_t value, int digits);
/// Upper-case hex with at least `digits` digits: a larger value keeps all of its digits.
std::string UpperHex(std::uint32_t value, int digits);
/// Digits needed for V in hex: 1 for 0..15, 2 for 16..255, ...; 8 for negative values.
int HexDigits(std::int32_t v);

} // namespace kestrin::platform
