#pragma once
// Every kind of device the bench can hold, as one table: what a bench file calls it, where it
// may sit, the keys of its section and how the bench builds it. A new kind is a row here and
// its class.

#include "sim/BenchConfig.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kestrin::sim {

class BenchValue;
class BusDevice;

/// A key of a device section besides Type and Adr.
struct DeviceKey {
    std::string_view name;
    /// Reads the key's value into the device (whose type is set); throws BenchFileError.
    void (*read)(const BenchValue& value, DeviceConfig& device);
};

struct DeviceKind {
    /// The Type= name; the EEPROM row stands for every part of the chip catalogue instead.
    std::string_view name;
    /// Whom the keys serve, in "key 'WP' is for EEPROMs, not for a LM75".
    std::string_view keysFor;
    /// The 8-bit write address without an Adr= key, and the range it may take.
    std::uint8_t defaultAdr;
    std::uint8_t firstAdr;
    std::uint8_t lastAdr;
    std::span<const DeviceKey> keys;
    /// What is wrong with the kind's own settings once the address is in range; empty when
    /// nothing is.
    std::string (*check)(const DeviceConfig& device);
    /// The model on the bench; throws BenchFileError for an image it cannot read.
    std::unique_ptr<BusDevice> (*build)(const DeviceConfig& device);
};

/// The kinds, the EEPROMs' row first.
std::span<const DeviceKind> DeviceKinds();
/// The kind of that Type= name (case ignored), nullptr when there is none.
const DeviceKind* FindDeviceKind(std::string_view type);
/// The key of that name (case ignored) in the kind's keys, nullptr when it has none.
const DeviceKey* FindDeviceKey(const DeviceKind& kind, std::string_view key);
/// Every Type= name: "24C01, 24C02, ..., 24C1024, PCF8574, LM75 or STRETCH".
std::string DeviceTypeList();

} // namespace kestrin::sim
