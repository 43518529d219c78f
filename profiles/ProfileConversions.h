#pragma once
// Conversions between the default-output texts and bytes. (The selectors' item indices are
// decoded in platform/WiringTable.h.)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin::profiles {

/// The text read as hex behind "$0": "" gives 0, only hex digits are allowed, the value must
/// fit in 32 bits, and the low 8 bits are the byte. Nothing when the text is invalid.
std::optional<std::uint8_t> TextToByte(std::string_view text);
/// Two upper-case hex digits.
std::string ByteToText(std::uint8_t value);

} // namespace kestrin::profiles
