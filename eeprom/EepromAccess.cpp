#include "eeprom/EepromAccess.h"

#include "bus/MessageTransfer.h"

#include <array>

namespace kestrin::eeprom {

AddressType AddressTypeFromIndex(std::int32_t index) {
    if (index >= 1) return AddressType::Bits16;
    if (index == 0) return AddressType::Bits8;
    return AddressType::None;
}

std::optional<BusLocation> LocateByte(std::uint8_t deviceAdr, AddressType type, std::int32_t adr) {
    // The sums wrap in 8 bits on purpose: the device address is one byte on the bus.
    switch (type) {
    case AddressType::Bits8:
        return BusLocation{static_cast<std::uint8_t>(deviceAdr + 2 * (adr / 256)),
                           static_cast<std::uint16_t>(adr & 0xFF)};
    case AddressType::Bits16:
        return BusLocation{static_cast<std::uint8_t>(deviceAdr + 2 * (adr / 65536)),
                           static_cast<std::uint16_t>(adr & 0xFFFF)};
    case AddressType::None:
        break;
    }
    return std::nullopt;
}

bool ReadEepromByte(bus::TPI2C& i2c, std::uint8_t deviceAdr, AddressType type, std::int32_t adr,
                    std::uint8_t& value) {
    const auto at = LocateByte(deviceAdr, type, adr);
    if (!at) return false;
    std::array<std::uint8_t, 1> buffer{value};
    const bool answered =
        type == AddressType::Bits8
            ? i2c.ReadBytes(at->deviceAdr, static_cast<std::uint8_t>(at->wordAdr), 1, buffer)
            : i2c.ReadBytes16(at->deviceAdr, at->wordAdr, 1, buffer);
    if (answered) value = buffer[0];
    return answered;
}

bool WriteEepromByte(bus::TPI2C& i2c, platform::TickCounter& ticks, std::uint8_t deviceAdr,
                     AddressType type, std::int32_t adr, std::uint8_t value) {
    if (const auto at = LocateByte(deviceAdr, type, adr)) {
        const std::array<std::uint8_t, 1> data{value};
        if (type == AddressType::Bits8) {
            i2c.WriteBytes(at->deviceAdr, static_cast<std::uint8_t>(at->wordAdr), 1, data);
        } else {
            i2c.WriteBytes16(at->deviceAdr, at->wordAdr, 1, data);
        }
    }
    // The chip is busy with its write cycle and answers nothing until it is done.
    return PollAcknowledge(i2c, ticks, deviceAdr);
}

ByteWriteOutcome WriteEepromByteIfAnswered(bus::TPI2C& i2c, platform::TickCounter& ticks,
                                           std::uint8_t deviceAdr, AddressType type,
                                           std::int32_t adr, std::uint8_t value) {
    if (const auto at = LocateByte(deviceAdr, type, adr)) {
        const std::array<std::uint8_t, 1> data{value};
        const bool answered =
            type == AddressType::Bits8
                ? i2c.WriteBytes(at->deviceAdr, static_cast<std::uint8_t>(at->wordAdr), 1, data)
                : i2c.WriteBytes16(at->deviceAdr, at->wordAdr, 1, data);
        if (!answered) return ByteWriteOutcome::NotAnswered;
    }
    return PollAcknowledge(i2c, ticks, deviceAdr) ? ByteWriteOutcome::Written
                                                  : ByteWriteOutcome::Unfinished;
}

CheckedByteWrite WriteEepromByteChecked(bus::TPI2C& i2c, platform::TickCounter& ticks,
                                        std::uint8_t deviceAdr, AddressType type, std::int32_t adr,
                                        std::uint8_t value) {
    using Outcome = CheckedByteWrite::Outcome;
    const auto at = LocateByte(deviceAdr, type, adr);
    if (!at) return {Outcome::NotAnswered, deviceAdr};
    bus::I2cMessage message{
        bus::MessageDirection::Write, static_cast<std::uint8_t>(at->deviceAdr >> 1), {}};
    if (type == AddressType::Bits16)
        message.data.push_back(static_cast<std::uint8_t>(at->wordAdr >> 8));
    message.data.push_back(static_cast<std::uint8_t>(at->wordAdr & 0xFF));
    message.data.push_back(value);
    const bus::TransferResult result = bus::TransferMessages(i2c, std::span(&message, 1));
    switch (result.outcome) {
    case bus::TransferOutcome::Done:
        break;
    case bus::TransferOutcome::DataNotAcknowledged:
        return {Outcome::Refused, at->deviceAdr};
    case bus::TransferOutcome::BusCheckFailed:
    case bus::TransferOutcome::AddressNotAcknowledged:
    case bus::TransferOutcome::ClockHeld:
    case bus::TransferOutcome::BadCount: // a counted read's; this message only writes
        return {Outcome::NotAnswered, at->deviceAdr};
    }
    // The block that took the byte is the one busy with its write cycle.
    return {PollAcknowledge(i2c, ticks, at->deviceAdr) ? Outcome::Written : Outcome::Unfinished,
            at->deviceAdr};
}

} // namespace kestrin::eeprom
