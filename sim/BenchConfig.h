#pragma once
// What a bench is made of: its ports, its wiring, its faults and its devices.

#include "platform/SignalMap.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::sim {

inline constexpr std::string_view kPcf8574Type = "PCF8574";
inline constexpr std::string_view kLm75Type = "LM75";
inline constexpr std::string_view kStretchType = "STRETCH";

/// One device's settings; the keys of each kind fill its own fields.
struct DeviceConfig {
    /// "24C01" ... "24C1024", "PCF8574", "LM75" or "STRETCH"; case is ignored.
    std::string type;
    /// The 8-bit write address; for 24C04 to 24C16 with the block bits clear.
    std::uint8_t adr = 0;
    /// EEPROMs: the image file that holds the contents between runs; empty for none.
    std::filesystem::path image;
    /// EEPROMs: the write cycle in milliseconds.
    std::int32_t writeTimeMs = 5;
    /// EEPROMs: the WP pin held high; the chip acknowledges writes but stores nothing.
    bool writeProtected = false;
    /// EEPROMs: the first chip address whose data bytes the chip refuses (not acknowledged,
    /// not stored), as a protected area does; none: every byte is taken.
    std::optional<std::uint32_t> nakFrom;
    /// PCF8574: the levels the outside world drives on the pins (1 = released).
    std::uint8_t pins = 0xFF;
    /// LM75: the temperature in 0.5 degC steps (50 = 25.0 degC).
    std::int32_t tempHalfDegrees = 50;
    /// STRETCH: how long SCL is held low after each byte, in microseconds.
    std::int32_t holdUs = 100;
};

/// A device of that type at that address, every other setting at its default.
DeviceConfig MakeDevice(std::string_view type, std::uint8_t adr);

struct BenchConfig {
    /// LPT1..LPT4; 0 = no such port. The adapter hangs on the first port listed.
    std::array<std::uint16_t, 4> lptBase{0x378, 0, 0, 0};
    platform::SignalMap wiring = platform::kPhilipsStandardMap;
    /// The wiring's name for the summary; empty for a map given key by key.
    std::string wiringName = platform::kPhilipsStandardName;
    bool sdaLowFault = false;
    bool sclLowFault = false;
    /// A device stuck in a read that holds SDA low until it has seen this many more SCL
    /// clocks (1 to 9); 0 for none.
    std::int32_t stuckReadClocks = 0;
    /// How long each register access of the bench's port takes, in ns (about 1000 on an ISA or
    /// LPC port), so that a run on the bench costs what it would on hardware; 0: no time.
    std::int32_t portAccessNs = 0;
    std::vector<DeviceConfig> devices;
};

/// LPT1 at 0x378, Philips Standard wiring, a 24C02 at A0, a 24C256 at AE, a PCF8574 at 40 and
/// an LM75 at 90, EEPROMs erased and kept nowhere.
BenchConfig DefaultBenchConfig();

/// The longest port access a bench may take: 100 µs, far slower than any real port.
inline constexpr std::int32_t kMaxPortAccessNs = 100000;

/// Limits of the device settings.
inline constexpr std::int32_t kMaxWriteTimeMs = 1000;
inline constexpr std::int32_t kMaxHoldUs = 1000000;
inline constexpr std::int32_t kMinTempHalfDegrees = -110; // -55 degC
inline constexpr std::int32_t kMaxTempHalfDegrees = 250;  // 125 degC

// The answers below come from the table of device kinds (sim/DeviceKinds.h).

/// The canonical spelling of a device type ("24c02" gives "24C02"); empty when unknown.
std::string CanonicalDeviceType(std::string_view type);
/// The address a device of that type takes when its file gives none: A0 for EEPROMs, 40 for
/// the PCF8574, 90 for the LM75, 20 for STRETCH.
std::uint8_t DefaultAddress(std::string_view type);
/// What is wrong with one device's settings, or empty when nothing is.
std::string CheckDevice(const DeviceConfig& device);
/// The 8-bit write addresses a device answers (a 24C16 at A0: A0, A2, ... AE).
std::vector<std::uint8_t> AddressesOf(const DeviceConfig& device);
/// The index of an earlier device that shares an address with device `index`, or -1.
int FindAddressClash(const std::vector<DeviceConfig>& devices, std::size_t index);
/// The index of an earlier port whose registers overlap those of port `index`, or -1.
int FindPortClash(const std::array<std::uint16_t, 4>& lptBase, std::size_t index);

} // namespace kestrin::sim
