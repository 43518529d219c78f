#include "profiles/ProfileConversions.h"

#include "platform/Conversion.h"

namespace kestrin::profiles {

std::optional<std::uint8_t> TextToByte(std::string_view text) {
    // The same rule as every hex number the user types: "$0" in front, read as 32 bits.
    const auto value = platform::TryStrToInt("$0" + std::string(text));
    if (!value) return std::nullopt;
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(*value) & 0xFFu);
}

std::string ByteToText(std::uint8_t value) {
    return platform::IntToHex(value, 2);
}

} // namespace kestrin::profiles
