#include "chips/ChipCatalogue.h"

#include <array>

namespace kestrin::chips {

namespace {

// Sizes and pages as the common datasheets give them (Atmel/Microchip 24Cxx). The 24C04 to
// 24C16 take address bits above the low 8 in the device address; the 24C1024 does the same
// with its bit 16.
constexpr std::array<ChipInfo, 11> kChips{{
    {"24C01", 128, 8, 1, 0},
    {"24C02", 256, 8, 1, 0},
    {"24C04", 512, 16, 1, 1},
    {"24C08", 1024, 16, 1, 2},
    {"24C16", 2048, 16, 1, 3},
    {"24C32", 4096, 32, 2, 0},
    {"24C64", 8192, 32, 2, 0},
    {"24C128", 16384, 64, 2, 0},
    {"24C256", 32768, 64, 2, 0},
    {"24C512", 65536, 128, 2, 0},
    {"24C1024", 131072, 256, 2, 1},
}};

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

} // namespace

ChipLocation Locate(const ChipInfo& chip, std::uint8_t baseAdr, std::uint32_t adr) {
    const std::uint32_t block = (adr / chip.BlockSize()) & (chip.Blocks() - 1);
    return {static_cast<std::uint8_t>((baseAdr & ~chip.BlockBits()) | (block << 1)),
            static_cast<std::uint16_t>(adr % chip.BlockSize())};
}

std::span<const ChipInfo> Chips() {
    return kChips;
}

const ChipInfo* FindChip(std::string_view name) {
    for (const ChipInfo& chip : kChips) {
        if (SameName(chip.name, name)) return &chip;
    }
    return nullptr;
}

} // namespace kestrin::chips
