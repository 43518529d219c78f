/*
 * Maps a device type to a table row; a key name then leads to a reader in that row which fills a
 * DeviceConfig, and the row's check and build work on that config. The EEPROM functions look the
 * type up again in the chip catalogue, so device.type has to name a catalogue part before they
 * run. The builders turn configured times into nanoseconds.
 */
#include "sim/DeviceKinds.h"

#include "sim/BenchValue.h"
#include "sim/Eeprom.h"
#include "sim/EepromImage.h"
#include "sim/EepromModels.h"
#include "sim/Lm75.h"
#include "sim/Pcf8574.h"
#include "sim/Stretcher.h"

#include "platform/Conversion.h"
#include "platform/IniFile.h"

#include <array>

namespace kestrin::sim {

namespace {

// The 64-bit type keeps the products in the builders from overflowing: 3000 ms is 3000000000 ns,
// more than a 32-bit int holds.
constexpr std::int64_t kNsPerUs = 1000;
constexpr std::int64_t kNsPerMs = 1000000;

std::string OutsideRange(std::string_view what, std::int32_t value, std::string_view unit,
                         std::int32_t max) {
    return std::string(what) + " " + std::to_string(value) + " " + std::string(unit) +
           " is outside 0 to " + std::to_string(max);
}

// EEPROMs: every part of the catalogue, at A0 to AE with its block bits clear.

void ReadImage(const BenchValue& v, DeviceConfig& device) {
    if (v.Text().empty()) v.Fail("Image= names no file");
    device.image = v.Path();
    std::error_code ec;
    if (std::filesystem::is_directory(device.image, ec)) {
        v.Fail("Image=" + v.Text() + ": is a folder, not an image file");
    }
    const EepromModel* model = FindEepromModel(device.type);
    // A file that does not exist passes, as the chip then starts erased. ReadEepromImage tests the
    // size again at build time, when the file may have changed.
    if (std::filesystem::exists(device.image, ec)) {
        const auto size = std::filesystem::file_size(device.image, ec);
        // On an error file_size returns the largest value of its type, which would look like an
        // oversized image if ec were not tested first.
        if (!ec && size > model->size) {
            v.Fail("Image=" + v.Text() + ": the image holds " + std::to_string(size) +
                   " bytes, more than the " + std::to_string(model->size) + " of a " + device.type);
        }
    }
}

/// The first chip address of a protected area, hex; the chip refuses data bytes from there on.
void ReadNakFrom(const BenchValue& v, DeviceConfig& device) {
    const EepromModel* model = FindEepromModel(device.type);
    // The limit is the largest 32-bit value, leaving the real bound to the test below: for a chip
    // of 256 bytes, 0100 is refused and 00FF is the last address allowed.
    const std::uint32_t first = v.Hex(0xFFFFFFFF);
    if (first >= model->size) {
        v.Fail("NakFrom=" + platform::IntToHex(first, 4) + " is past the end of a " +
               std::string(model->name) + " (" + std::to_string(model->size) + " bytes, 0000 to " +
               platform::IntToHex(model->size - 1, 4) + ")");
    }
    device.nakFrom = first;
}

constexpr std::array kEepromKeys{
    DeviceKey{"Image", ReadImage},
    DeviceKey{"WriteTime", [](const BenchValue& v,
                              DeviceConfig& d) { d.writeTimeMs = v.Decimal(0, kMaxWriteTimeMs); }},
    DeviceKey{"WP", [](const BenchValue& v, DeviceConfig& d) { d.writeProtected = v.Switch(); }},
    DeviceKey{"NakFrom", ReadNakFrom},
};

std::string CheckEeprom(const DeviceConfig& device) {
    const EepromModel* model = FindEepromModel(device.type);
    // Eeprom::Occupies masks the block bits out of a bus address before comparing, so a configured
    // address with one of them set would never match. With block bits 06, A6 is refused and A0
    // suggested.
    if (device.adr & model->BlockBits()) {
        return "a " + std::string(model->name) + " uses address bits " +
               platform::IntToHex(model->BlockBits(), 2) +
               " for its blocks; give its first address " +
               platform::IntToHex(device.adr & ~model->BlockBits(), 2) + ", not " +
               platform::IntToHex(device.adr, 2);
    }
    if (device.writeTimeMs < 0 || device.writeTimeMs > kMaxWriteTimeMs) {
        return OutsideRange("write time", device.writeTimeMs, "ms", kMaxWriteTimeMs);
    }
    return {};
}

std::unique_ptr<BusDevice> BuildEeprom(const DeviceConfig& device) {
    const EepromModel* model = FindEepromModel(device.type);
    // Eeprom keeps a reference to the model, not a copy, so the model must outlive the device.
    auto eeprom =
        std::make_unique<Eeprom>(*model, device.adr, std::int64_t{device.writeTimeMs} * kNsPerMs);
    eeprom->SetWriteProtected(device.writeProtected);
    eeprom->SetNakFrom(device.nakFrom);
    // A missing file yields no bytes and leaves memory at FF, and a short image fills only the
    // start. Load also clears the dirty state, so a new device counts as unchanged.
    if (!device.image.empty()) eeprom->Load(ReadEepromImage(device.image, model->size));
    return eeprom;
}

// PCF8574: eight quasi-bidirectional pins.

constexpr std::array kExpanderKeys{
    DeviceKey{"Pins", [](const BenchValue& v,
                         DeviceConfig& d) { d.pins = static_cast<std::uint8_t>(v.Hex(0xFF)); }},
};

// LM75: a temperature sensor.

constexpr std::array kSensorKeys{
    DeviceKey{"Temp",
              [](const BenchValue& v, DeviceConfig& d) {
                  // Stored in half degrees, so 25.5 degC becomes 51.
                  d.tempHalfDegrees = v.HalfDegrees(kMinTempHalfDegrees, kMaxTempHalfDegrees,
                                                    "the LM75's -55 to 125 degC");
              }},
};

std::string CheckSensor(const DeviceConfig& device) {
    if (device.tempHalfDegrees < kMinTempHalfDegrees ||
        device.tempHalfDegrees > kMaxTempHalfDegrees) {
        return "temperature outside -55 to 125 degC";
    }
    return {};
}

// STRETCH: holds SCL low after each byte, at any address but the general call.

constexpr std::array kStretchKeys{
    DeviceKey{"HoldUs",
              [](const BenchValue& v, DeviceConfig& d) { d.holdUs = v.Decimal(0, kMaxHoldUs); }},
};

std::string CheckStretcher(const DeviceConfig& device) {
    // The table row's address range starts at 00, so the general call has to be refused here.
    if (device.adr == 0) return "address 00 is the general call, no device address";
    if (device.holdUs < 0 || device.holdUs > kMaxHoldUs) {
        return OutsideRange("hold time", device.holdUs, "us", kMaxHoldUs);
    }
    return {};
}

std::string NothingWrong(const DeviceConfig&) {
    return {};
}

// The EEPROM row has to stay first: FindDeviceKind returns it by position, and the loops there and
// in DeviceTypeList start at 1 to skip it. The three numbers are the default, first and last
// address.
const std::array kKinds{
    DeviceKind{"24Cxx", "EEPROMs", 0xA0, 0xA0, 0xAE, kEepromKeys, CheckEeprom, BuildEeprom},
    DeviceKind{kPcf8574Type, "the PCF8574", 0x40, 0x40, 0x4E, kExpanderKeys, NothingWrong,
               [](const DeviceConfig& d) -> std::unique_ptr<BusDevice> {
                   return std::make_unique<Pcf8574>(d.adr, d.pins);
               }},
    DeviceKind{kLm75Type, "the LM75", 0x90, 0x90, 0x9E, kSensorKeys, CheckSensor,
               [](const DeviceConfig& d) -> std::unique_ptr<BusDevice> {
                   return std::make_unique<Lm75>(d.adr, d.tempHalfDegrees);
               }},
    DeviceKind{kStretchType, "STRETCH", 0x20, 0x00, 0xFE, kStretchKeys, CheckStretcher,
               [](const DeviceConfig& d) -> std::unique_ptr<BusDevice> {
                   return std::make_unique<Stretcher>(d.adr, std::int64_t{d.holdUs} * kNsPerUs);
               }},
};

} // namespace

std::span<const DeviceKind> DeviceKinds() {
    return kKinds;
}

// Catalogue parts share the first row and are found through the catalogue, not by the row's name.
// The pointer goes into the static table, so callers must not free it.
const DeviceKind* FindDeviceKind(std::string_view type) {
    if (FindEepromModel(type)) return &kKinds.front();
    for (std::size_t i = 1; i < kKinds.size(); ++i) {
        if (platform::SameName(type, kKinds[i].name)) return &kKinds[i];
    }
    return nullptr;
}

const DeviceKey* FindDeviceKey(const DeviceKind& kind, std::string_view key) {
    for (const DeviceKey& k : kind.keys) {
        if (platform::SameName(k.name, key)) return &k;
    }
    return nullptr;
}

std::string DeviceTypeList() {
    std::vector<std::string> names;
    for (const EepromModel& model : EepromModels())
        names.emplace_back(model.name);
    for (std::size_t i = 1; i < kKinds.size(); ++i)
        names.emplace_back(kKinds[i].name);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name gets the "or": with three names, i + 1 equals 3 only at i = 2, which gives
        // "A, B or C".
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

} // namespace kestrin::sim
