/*
 * Supplies the default bench and answers questions about device and port settings, looking types
 * up in the tables of EEPROM models and device kinds. CheckDevice judges one device alone, while
 * the two clash searches compare an entry with those before it. A caller that walks its list from
 * index 0 upwards therefore covers each pair once, and the later entry is the one reported.
 */
#include "sim/BenchConfig.h"

#include "sim/DeviceKinds.h"
#include "sim/EepromModels.h"

#include "platform/Conversion.h"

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
    // EEPROMs are looked up by model first, so the answer is the model's own name; other types
    // take the name of their kind.
    if (const EepromModel* model = FindEepromModel(type)) return std::string(model->name);
    if (const DeviceKind* kind = FindDeviceKind(type)) return std::string(kind->name);
    return {};
}

std::uint8_t DefaultAddress(std::string_view type) {
    const DeviceKind* kind = FindDeviceKind(type);
    return kind ? kind->defaultAdr : 0xA0;
}

std::string CheckDevice(const DeviceConfig& device) {
    const DeviceKind* kind = FindDeviceKind(device.type);
    if (kind == nullptr) return "unknown device type '" + device.type + "'";
    const auto hex = [](std::uint32_t value) { return platform::IntToHex(value, 2); };
    // An odd address gets its own message before the range test, so A1 is reported as a read
    // address even where A0 would be in range.
    if (device.adr & 1) {
        return "address " + hex(device.adr) + " is a read address; give the even write address";
    }
    if (device.adr < kind->firstAdr || device.adr > kind->lastAdr) {
        return "a " + CanonicalDeviceType(device.type) + " answers only at " + hex(kind->firstAdr) +
               " to " + hex(kind->lastAdr) + ", not at " + hex(device.adr);
    }
    // Runs last, so the kind's own check sees only an even address within the kind's range.
    return kind->check(device);
}

std::vector<std::uint8_t> AddressesOf(const DeviceConfig& device) {
    std::vector<std::uint8_t> addresses;
    const EepromModel* model = FindEepromModel(device.type);
    const std::uint32_t blocks = model ? model->Blocks() : 1;
    for (std::uint32_t block = 0; block < blocks; ++block) {
        // The block number goes in from bit 1 up: with eight blocks at A0, block 3 gives A0 | 06 =
        // A6. Because the bits are ORed, not added, the addresses come out distinct only if the
        // device's own block bits are clear.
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
        // Each port takes three registers, so bases less than 3 apart in either direction overlap.
        // 37A against 378 is 2 apart and clashes, 37B is 3 apart and does not; 376 against 378
        // wraps to FFFE and clashes, 375 gives FFFD and does not.
        if (distance < 3 || distance > 0xFFFD) return static_cast<int>(j);
    }
    return -1;
}

} // namespace kestrin::sim
