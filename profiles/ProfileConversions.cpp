#include "profiles/ProfileConversions.h"

#include "platform/Conversion.h"

namespace kestrin::profiles {

std::uint16_t IndexToPortAdr(int index) {
    return index >= 0 && index <= 2 ? static_cast<std::uint16_t>(index) : 0;
}

int PortAdrToIndex(std::uint16_t portAdr) {
    return portAdr <= 2 ? portAdr : -1;
}

std::uint8_t IndexToMask(int index) {
    return index >= 1 && index <= 8 ? static_cast<std::uint8_t>(1u << (index - 1)) : 0;
}

int MaskToIndex(std::uint8_t mask) {
    for (int bit = 0; bit < 8; ++bit)
        if (mask == (1u << bit)) return bit + 1;
    return 0;
}

bool IndexToInverted(int index) {
    return index != 0;
}

int InvertedToIndex(bool inverted) {
    return inverted ? 1 : 0;
}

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
