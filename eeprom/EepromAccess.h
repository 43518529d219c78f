#pragma once
// Byte-by-byte access to a serial I2C EEPROM through the bus driver: the device address and
// word address by address type, one transfer per byte, acknowledge polling after a write.

#include "bus/TPI2C.h"
#include "eeprom/WriteCycle.h"
#include "platform/Services.h"

#include <cstdint>
#include <optional>

namespace kestrin::eeprom {

/// How the EEPROM takes its word address. The values are the dump window's radio indices.
enum class AddressType : int {
    None = -1,  ///< nothing selected: no transfer at all
    Bits8 = 0,  ///< 24C01..24C16: one address byte, block bits in the device address
    Bits16 = 1, ///< 24C32 and larger: two address bytes, high byte first
};

/// A stored or selected radio index as an address type: above 1 counts as 16 bit, below 0
/// as none.
AddressType AddressTypeFromIndex(std::int32_t index);

/// The "no device" address: nothing is sent to it.
inline constexpr std::int16_t kNoDevice = 0xFF;

/// Where one EEPROM byte lives on the bus.
struct BusLocation {
    std::uint8_t deviceAdr = 0; ///< write form, e.g. 0xA2
    std::uint16_t wordAdr = 0;  ///< one byte for Bits8, two for Bits16
};

/// The device and word address of EEPROM address `adr`; nothing for AddressType::None.
/// Address bits above the word address go into the device address from bit 1 upwards.
std::optional<BusLocation> LocateByte(std::uint8_t deviceAdr, AddressType type, std::int32_t adr);

/// Reads one byte; `value` is left as it was when the transfer fails or none is made.
/// Returns whether the device answered.
bool ReadEepromByte(bus::TPI2C& i2c, std::uint8_t deviceAdr, AddressType type, std::int32_t adr,
                    std::uint8_t& value);

/// Writes one byte, then polls the device address until it acknowledges or 500 ms have gone
/// (the polling runs even when the write went unanswered or no type is selected). Returns
/// whether the device acknowledged within that time.
bool WriteEepromByte(bus::TPI2C& i2c, platform::TickCounter& ticks, std::uint8_t deviceAdr,
                     AddressType type, std::int32_t adr, std::uint8_t value);

/// How a write of one byte to a device that may not be there ended.
enum class ByteWriteOutcome {
    Written,     ///< taken, and the chip answered again after its write cycle
    NotAnswered, ///< the device did not acknowledge its address: nothing was written
    Unfinished,  ///< taken, but the chip did not answer again within the polling time
};

/// As WriteEepromByte, except that a device that does not acknowledge its address is left at
/// once: no chip took the byte, so there is no write cycle to wait for. With no address type
/// the polling runs alone, as in WriteEepromByte.
ByteWriteOutcome WriteEepromByteIfAnswered(bus::TPI2C& i2c, platform::TickCounter& ticks,
                                           std::uint8_t deviceAdr, AddressType type,
                                           std::int32_t adr, std::uint8_t value);

/// How a checked write of one byte ended, and at which device address (the byte's block).
struct CheckedByteWrite {
    enum class Outcome {
        Written,     ///< acknowledged, and the block's device answered again after its write cycle
        NotAnswered, ///< the bus check failed or nobody acknowledged the address: nothing sent
        Refused,     ///< the device did not acknowledge the word address or the byte
        Unfinished,  ///< taken, but the block's device did not answer again within the polling
    };
    Outcome outcome = Outcome::Written;
    std::uint8_t deviceAdr = 0;
};

/// Writes one byte as one message that a refusal ends at once with a stop, then polls the
/// device address of the byte's block (not the base address), so that a block whose device is
/// absent, or a byte the chip refused, is told apart from a byte that went in. For kestrin-cli's
/// `load`; the dump window keeps its own habits (WriteEepromByteIfAnswered). With no address
/// type nothing is written: NotAnswered.
CheckedByteWrite WriteEepromByteChecked(bus::TPI2C& i2c, platform::TickCounter& ticks,
                                        std::uint8_t deviceAdr, AddressType type, std::int32_t adr,
                                        std::uint8_t value);

} // namespace kestrin::eeprom
