#pragma once
// The typed numbers of byte-by-byte EEPROM access, the dump window's Bytes and Adr boxes and
// kestrin-cli's dump and load options alike: the byte count and the device address.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrin::eeprom {

/// The largest byte count the window handles: the grid spans at most 32768 addresses and
/// the count is a signed 16-bit value.
inline constexpr std::int32_t kMaxDumpSize = 32767;

/// The Bytes box: decimal, or hex after "$"; leading blanks and a sign allowed. Counts outside
/// 1 to 32767 are refused, since they would wrap or leave nothing to show.
std::optional<std::int16_t> ParseDumpSize(std::string_view text);

/// The Adr box: hex digits only ("" is 0); the low 16 bits of the value.
std::optional<std::int16_t> ParseDeviceAdr(std::string_view text);

} // namespace kestrin::eeprom
