#pragma once
// The 24Cxx family as their datasheets give it: size, page size and word-address form.

#include <cstdint>
#include <span>
#include <string_view>

namespace kestrin::sim {

struct EepromModel {
    std::string_view name;  ///< "24C02"
    std::uint32_t size;     ///< bytes
    std::uint16_t pageSize; ///< bytes written at most by one write cycle
    int wordAddressBytes;   ///< 1: 8-bit word address, 2: 16-bit word address

    /// 256-byte blocks selected by bits 1..3 of the device address (8-bit-address chips only).
    std::uint32_t Blocks() const { return wordAddressBytes == 1 && size > 256 ? size / 256 : 1; }
    /// The device-address bits that select a block, e.g. 0x0E for a 24C16.
    std::uint8_t BlockBits() const { return static_cast<std::uint8_t>((Blocks() - 1) << 1); }
};

/// Every model the bench knows, smallest first.
std::span<const EepromModel> EepromModels();
/// The model of that name (case ignored), nullptr when there is none.
const EepromModel* FindEepromModel(std::string_view name);

} // namespace kestrin::sim
