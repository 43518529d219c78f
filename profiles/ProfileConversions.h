#pragma once
// Conversions between the selectors' item indices and the driver's signal-map values, and
// between the default-output texts and bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin::profiles {

/// Address index 0..2 is the register offset itself. Anything else (no item selected) gives
/// offset 0, so an unset row still addresses a register of this port.
std::uint16_t IndexToPortAdr(int index);
/// The offset as index; an offset outside 0..2 has no item and gives -1.
int PortAdrToIndex(std::uint16_t portAdr);

/// Bit index 1..8 is mask bit index-1; index 0 ("None") and every other value give 0.
std::uint8_t IndexToMask(int index);
/// A mask with exactly one bit set gives its index 1..8; 0 and several bits give 0 ("None").
int MaskToIndex(std::uint8_t mask);

/// Index 0 is "Normal"; every other value, no selection included, counts as inverted.
bool IndexToInverted(int index);
int InvertedToIndex(bool inverted);

/// The text read as hex behind "$0": "" gives 0, only hex digits are allowed, the value must
/// fit in 32 bits, and the low 8 bits are the byte. Nothing when the text is invalid.
std::optional<std::uint8_t> TextToByte(std::string_view text);
/// Two upper-case hex digits.
std::string ByteToText(std::uint8_t value);

} // namespace kestrin::profiles
