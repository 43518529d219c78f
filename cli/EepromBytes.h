#pragma once
// One EEPROM byte per transfer, with the device and word address its address type gives.

#include "bus/TPI2C.h"
#include "platform/Services.h"

#include <cstdint>

namespace kestrin::cli {

enum class AddressType { Bits8, Bits16 };

/// The byte at `address`, or 0xFF when the transfer fails.
std::uint8_t ReadEepromByte(bus::TPI2C& driver, std::uint8_t deviceAdr, AddressType type,
                            std::int32_t address);

/// Writes one byte, then polls the device for up to 500 ms until it acknowledges again.
void WriteEepromByte(bus::TPI2C& driver, platform::TickCounter& ticks, std::uint8_t deviceAdr,
                     AddressType type, std::int32_t address, std::uint8_t value);

} // namespace kestrin::cli
