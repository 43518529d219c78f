#pragma once
// Numbers and chip addresses as the i2c-tools commands take them: C notation (0x50, 80, 0120)
// and 7-bit addresses, kept apart from the command language's bare hex bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::cli {

/// The number at the start of `text` and how many characters it took.
struct LeadingNumber {
    /// Saturates at kNumberTooLarge, so that range checks reject it without wrapping.
    std::uint64_t value = 0;
    std::size_t length = 0;
};
inline constexpr std::uint64_t kNumberTooLarge = 0x1'0000'0000;

/// Reads an unsigned number in C notation from the start of `text`: "0x" or "0X" and hex
/// digits, "0" and octal digits, or decimal digits. No sign and no blanks. Nothing when no
/// digit stands there ("0x" alone is no number).
std::optional<LeadingNumber> ReadLeadingNumber(std::string_view text);

/// The whole of `text` as one number, or nothing when anything else is in it.
std::optional<std::uint64_t> ParseCNumber(std::string_view text);

/// The addresses a command takes without -a; below and above them sit the reserved ones.
inline constexpr std::uint8_t kFirstRegularAddress = 0x08;
inline constexpr std::uint8_t kLastRegularAddress = 0x77;
inline constexpr std::uint8_t kLastAddress = 0x7F;

/// A 7-bit chip address from the command line. Throws std::invalid_argument naming `text`:
/// not a number, or outside 0x08..0x77 (0x00..0x7F when `allowAll`). An 8-bit write address
/// such as 0xa0 gets a hint at its 7-bit form.
std::uint8_t ParseChipAddress(std::string_view text, bool allowAll);

/// A first argument written as i2c-tools scripts write their bus number: plain decimal digits
/// ("0", "1", "10"), no "0x" and no leading 0. The chip address of get and set comes first here
/// in hex (or octal), so such a text is refused instead of being taken for a chip.
bool LooksLikeBusNumber(std::string_view text);

/// The refusal of a bus number typed out of i2c-tools' habit: there is none here, and the
/// command without it, as `command` and the `rest` of its arguments, is what was meant. Where
/// the chip address comes first (get, set), the number's hex form is named too, for a user
/// who meant a chip in decimal.
std::string BusNumberRefusal(std::string_view text, std::string_view command,
                             const std::vector<std::string>& rest, bool chipComesFirst);

/// A number from 0 to `max`, named `what` in the error. Throws std::invalid_argument.
std::uint32_t ParseBoundedNumber(std::string_view text, std::uint32_t max, std::string_view what);

/// "0x5a": two lower-case hex digits after 0x, as the i2c-tools print bytes.
std::string FormatHexByte(std::uint8_t value);
/// "0x5a3c": four digits, for 16-bit words.
std::string FormatHexWord(std::uint16_t value);

} // namespace kestrin::cli
