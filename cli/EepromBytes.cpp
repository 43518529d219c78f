#include "cli/EepromBytes.h"

#include <array>

namespace kestrin::cli {

namespace {

constexpr std::uint32_t kPollTimeoutMs = 500;

/// 8-bit word addresses put the bits above the low 8 into the device address from bit 1 up;
/// 16-bit ones the bits above the low 16.
std::uint8_t DeviceFor(std::uint8_t deviceAdr, AddressType type, std::int32_t address) {
    const std::int32_t block = type == AddressType::Bits8 ? address / 256 : address / 65536;
    return static_cast<std::uint8_t>((deviceAdr + 2 * block) & 0xFF);
}

} // namespace

std::uint8_t ReadEepromByte(bus::TPI2C& driver, std::uint8_t deviceAdr, AddressType type,
                            std::int32_t address) {
    std::array<std::uint8_t, 1> buffer{0xFF};
    const std::uint8_t device = DeviceFor(deviceAdr, type, address);
    if (type == AddressType::Bits8) {
        driver.ReadBytes(device, static_cast<std::uint8_t>(address & 0xFF), 1, buffer);
    } else {
        driver.ReadBytes16(device, static_cast<std::uint16_t>(address & 0xFFFF), 1, buffer);
    }
    return buffer[0];
}

void WriteEepromByte(bus::TPI2C& driver, platform::TickCounter& ticks, std::uint8_t deviceAdr,
                     AddressType type, std::int32_t address, std::uint8_t value) {
    const std::array<std::uint8_t, 1> buffer{value};
    const std::uint8_t device = DeviceFor(deviceAdr, type, address);
    if (type == AddressType::Bits8) {
        driver.WriteBytes(device, static_cast<std::uint8_t>(address & 0xFF), 1, buffer);
    } else {
        driver.WriteBytes16(device, static_cast<std::uint16_t>(address & 0xFFFF), 1, buffer);
    }
    // The chip answers nothing during its write cycle: wait for its acknowledge.
    const std::uint32_t deadline = ticks.NowMs() + kPollTimeoutMs;
    while (!driver.ProbeAddress(deviceAdr)) {
        if (static_cast<std::int32_t>(ticks.NowMs() - deadline) > 0) break;
    }
}

} // namespace kestrin::cli
