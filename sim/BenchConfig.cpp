#include "sim/BenchConfig.h"

#include "sim/EepromModels.h"

#include "platform/Conversion.h"
#include "platform/IniFile.h"

#include <algorithm>

namespace kestrin::sim {

DeviceConfig MakeDevice(std::string_view type, std::uint8_t adr) {
    DeviceConfig device;
    device.type = std::string(type);
    device.adr = adr;
    return device;
}

BenchConfig DefaultBenchConfig() {
    BenchConfig config;
    config.devices = {
        MakeDevice("24C02", 0xA0),
        MakeDevice("24C256", 0xAE),
        MakeDevice(kPcf8574Type, 0x40),
        MakeDevice(kLm75Type, 0x90),
    };
    return config;
}

std::string CanonicalDeviceType(std::string_view type) {
    if (const EepromModel* model = FindEepromModel(type)) return std::string(model->name);
    for (std::string_view known : {kPcf8574Type, kLm75Type, kStretchType}) {
        if (platform::SameName(type, known)) return std::string(known);
    }
    return {};
}

std::uint8_t DefaultAddress(std::string_view type) {
    const std::string canonical = CanonicalDeviceType(type);
    if (canonical == kPcf8574Type) return 0x40;
    if (canonical == kLm75Type) return 0x90;
    if (canonical == kStretchType) return 0x20;
    return 0xA0;
}

namespace {

std::string Hex(std::uint32_t value) {
    return platform::IntToHex(value, 2);
}

std::string CheckRange(std::uint8_t adr, std::uint8_t first, std::uint8_t last,
                       std::string_view type) {
    if (adr < first || adr > last) {
        return "a " + std::string(type) + " answers only at " + Hex(first) + " to " + Hex(last) +
               ", not at " + Hex(adr);
    }
    return {};
}

} // namespace

std::string CheckDevice(const DeviceConfig& device) {
    const std::string type = CanonicalDeviceType(device.type);
    if (type.empty()) return "unknown device type '" + device.type + "'";
    if (device.adr & 1) {
        return "address " + Hex(device.adr) + " is a read address; give the even write address";
    }
    if (const EepromModel* model = FindEepromModel(type)) {
        if (auto range = CheckRange(device.adr, 0xA0, 0xAE, type); !range.empty()) return range;
        if (device.adr & model->BlockBits()) {
            return "a " + type + " uses address bits " + Hex(model->BlockBits()) +
                   " for its blocks; give its first address " +
                   Hex(device.adr & ~model->BlockBits()) + ", not " + Hex(device.adr);
        }
        if (device.writeTimeMs < 0 || device.writeTimeMs > kMaxWriteTimeMs) {
            return "write time " + std::to_string(device.writeTimeMs) + " ms is outside 0 to " +
                   std::to_string(kMaxWriteTimeMs);
        }
    } else if (type == kPcf8574Type) {
        return CheckRange(device.adr, 0x40, 0x4E, type);
    } else if (type == kLm75Type) {
        if (auto range = CheckRange(device.adr, 0x90, 0x9E, type); !range.empty()) return range;
        if (device.tempHalfDegrees < kMinTempHalfDegrees ||
            device.tempHalfDegrees > kMaxTempHalfDegrees) {
            return "temperature outside -55 to 125 degC";
        }
    } else if (type == kStretchType) {
        if (device.adr == 0) return "address 00 is the general call, no device address";
        if (device.holdUs < 0 || device.holdUs > kMaxHoldUs) {
            return "hold time " + std::to_string(device.holdUs) + " us is outside 0 to " +
                   std::to_string(kMaxHoldUs);
        }
    }
    return {};
}

std::vector<std::uint8_t> AddressesOf(const DeviceConfig& device) {
    std::vector<std::uint8_t> addresses;
    const EepromModel* model = FindEepromModel(device.type);
    const std::uint32_t blocks = model ? model->Blocks() : 1;
    for (std::uint32_t block = 0; block < blocks; ++block) {
        addresses.push_back(static_cast<std::uint8_t>((device.adr & 0xFE) | (block << 1)));
    }
    return addresses;
}

int FindAddressClash(const std::vector<DeviceConfig>& devices, std::size_t index) {
    const auto mine = AddressesOf(devices[index]);
    for (std::size_t j = 0; j < index; ++j) {
        for (std::uint8_t adr : AddressesOf(devices[j])) {
            if (std::find(mine.begin(), mine.end(), adr) != mine.end()) return static_cast<int>(j);
        }
    }
    return -1;
}

int FindPortClash(const std::array<std::uint16_t, 4>& lptBase, std::size_t index) {
    if (lptBase[index] == 0) return -1;
    for (std::size_t j = 0; j < index; ++j) {
        if (lptBase[j] == 0) continue;
        // Registers wrap at 16 bits, as the driver forms their addresses.
        const auto distance = static_cast<std::uint16_t>(lptBase[index] - lptBase[j]);
        if (distance < 3 || distance > 0xFFFD) return static_cast<int>(j);
    }
    return -1;
}

} // namespace kestrin::sim
