#include "eeprom/AccessNumbers.h"

#include "platform/Conversion.h"

#include <string>

namespace kestrin::eeprom {

std::optional<std::int16_t> ParseDumpSize(std::string_view text) {
    const auto value = platform::TryStrToInt(text);
    if (!value || *value < 1 || *value > kMaxDumpSize) return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

std::optional<std::int16_t> ParseDeviceAdr(std::string_view text) {
    const auto value = platform::TryStrToInt("$0" + std::string(text));
    if (!value) return std::nullopt;
    // Only the low 16 bits are kept, as the field is a 16-bit value.
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(*value) & 0xFFFF);
}

} // namespace kestrin::eeprom
