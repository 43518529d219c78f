#pragma once
// The main window's own section of the settings file: port, bus delay, Send All, beep count.

#include "bus/BusSpeed.h"
#include "platform/IniFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin::console {

inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kPortKey = "Port";
inline constexpr const char* kBrakeKey = "Brake";
inline constexpr const char* kSendAllKey = "SendAll";
inline constexpr const char* kBeepCountKey = "BeepCount";

inline constexpr const char* kDefaultPort = "LPT1";
/// The stored and listed form of the calibrated delay.
inline constexpr const char* kAutoBrake = "Auto:";

/// The stored and listed forms of the clocked timings. A reader that knows only counts and
/// "Auto:" takes them, as any text that is no number, for the calibrated delay.
inline constexpr const char* kStandardBrake = "100 kHz";
inline constexpr const char* kFastBrake = "400 kHz";

/// The range the brake box accepts for a fixed delay.
inline constexpr std::int32_t kMinBrake = 0;
inline constexpr std::int32_t kMaxBrake = 65535;

/// True for a brake text that asks for the calibrated delay ("uto" in its lower-case form).
bool IsAutoBrake(std::string_view text);

/// A fixed delay from a brake text: a 32-bit whole number (leading blanks, "$" for hex) within
/// 0..65535; nothing for any other text.
std::optional<std::int32_t> ParseBrakeCount(std::string_view text);

/// A clocked timing from a brake text: "100 kHz" or "400 kHz", in any case, with or without
/// the blank, blanks around it ignored; nothing for any other text.
std::optional<bus::BusSpeed> ParseBrakeSpeed(std::string_view text);
/// "100 kHz" or "400 kHz"; "Auto:" for the delay loop.
const char* BrakeSpeedText(bus::BusSpeed speed);

/// The stored bus delay: nothing means the calibrated one (or a clocked timing, which
/// ReadStoredBrakeSpeed tells).
std::optional<std::int32_t> ReadStoredBrake(const platform::IniFile& ini);
/// The stored clocked timing; nothing for a count, "Auto:" or any other text.
std::optional<bus::BusSpeed> ReadStoredBrakeSpeed(const platform::IniFile& ini);
void StoreAutoBrake(platform::IniFile& ini);
void StoreBrakeCount(platform::IniFile& ini, std::int32_t delayCount);
void StoreBrakeSpeed(platform::IniFile& ini, bus::BusSpeed speed);

std::string ReadStoredPort(const platform::IniFile& ini);
/// Stores the LPT name the box text contains, or the text itself.
void StorePortChoice(platform::IniFile& ini, std::string_view boxText);

bool ReadStoredSendAll(const platform::IniFile& ini);
void StoreSendAll(platform::IniFile& ini, bool ticked);

/// The low 16 bits of the stored number, as a signed value.
std::int16_t ReadStoredBeepCount(const platform::IniFile& ini);

} // namespace kestrin::console
