#pragma once
// The serial I2C EEPROMs Kestrin knows: what each part is, as its datasheet gives it. This is
// knowledge of the parts alone; the bench's chip models and the programmer both build on it.

#include <cstdint>
#include <span>
#include <string_view>

namespace kestrin::chips {

struct ChipInfo {
    std::string_view name;  ///< "24C02"
    std::uint32_t size;     ///< bytes
    std::uint16_t pageSize; ///< bytes one write cycle programs at most
    int wordAddressBytes;   ///< 1: 8-bit word address, 2: 16-bit word address
    int blockBits;          ///< device-address bits (from bit 1 up) that select a block

    /// Blocks selected by the device address: 8 for a 24C16, 2 for a 24C1024, else 1.
    std::uint32_t Blocks() const { return 1u << blockBits; }
    /// Bytes one device address reaches through its word address.
    std::uint32_t BlockSize() const { return size >> blockBits; }
    /// The device-address bits that select a block, e.g. 0x0E for a 24C16.
    std::uint8_t BlockBits() const { return static_cast<std::uint8_t>((Blocks() - 1) << 1); }
};

/// Where one byte of a chip lives on the bus.
struct ChipLocation {
    std::uint8_t deviceAdr; ///< write form, block bits filled in
    std::uint16_t wordAdr;  ///< one or two bytes on the wire, as the chip takes it
};

/// The device and word address of chip address `adr` for a chip whose first device address
/// (block bits clear) is `baseAdr`.
ChipLocation Locate(const ChipInfo& chip, std::uint8_t baseAdr, std::uint32_t adr);

/// Every part, smallest first.
std::span<const ChipInfo> Chips();
/// The part of that name, case ignored ("24c256"); nullptr when there is none.
const ChipInfo* FindChip(std::string_view name);

} // namespace kestrin::chips
