/*
 * Reads and writes the main window's settings in one ini section and interprets brake texts. A
 * single key holds the brake as a count, a clocked timing or the automatic form, so storing one
 * kind replaces the others. ReadStoredBrake gives nothing for both automatic and clocked values;
 * ReadStoredBrakeSpeed is needed to tell them apart. A missing key reads as its default.
 */
#include "console/SettingsSection.h"

#include "bus/PortChoice.h"
#include "platform/Conversion.h"

#include <algorithm>
#include <cctype>

namespace kestrin::console {

bool IsAutoBrake(std::string_view text) {
    // The search below needs a lower-case copy: "AUTO" matches as well as "Auto:", and so does any
    // longer text with "uto" in it.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("uto") != std::string::npos;
}

std::optional<std::int32_t> ParseBrakeCount(std::string_view text) {
    const auto value = platform::TryStrToInt(text);
    // A negative or huge count would make every bus delay last for ages.
    if (!value || *value < kMinBrake || *value > kMaxBrake) return std::nullopt;
    return value;
}

std::optional<bus::BusSpeed> ParseBrakeSpeed(std::string_view text) {
    // Blanks and tabs are dropped everywhere, not just around the text, so "4 00 KHZ" also becomes
    // "400khz".
    std::string squeezed;
    for (const char c : text) {
        if (c != ' ' && c != '\t')
            squeezed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (squeezed == "100khz") return bus::BusSpeed::Standard;
    if (squeezed == "400khz") return bus::BusSpeed::Fast;
    return std::nullopt;
}

const char* BrakeSpeedText(bus::BusSpeed speed) {
    switch (speed) {
    case bus::BusSpeed::Standard:
        return kStandardBrake;
    case bus::BusSpeed::Fast:
        return kFastBrake;
    case bus::BusSpeed::DelayLoop:
        break;
    }
    // The delay loop has no count here: passing it to StoreBrakeSpeed writes the automatic form
    // over a stored count, which StoreBrakeCount would keep.
    return kAutoBrake;
}

std::optional<bus::BusSpeed> ReadStoredBrakeSpeed(const platform::IniFile& ini) {
    return ParseBrakeSpeed(ini.ReadString(kSettingsSection, kBrakeKey, kAutoBrake));
}

void StoreBrakeSpeed(platform::IniFile& ini, bus::BusSpeed speed) {
    ini.WriteString(kSettingsSection, kBrakeKey, BrakeSpeedText(speed));
}

std::optional<std::int32_t> ReadStoredBrake(const platform::IniFile& ini) {
    const std::string stored = ini.ReadString(kSettingsSection, kBrakeKey, kAutoBrake);
    if (IsAutoBrake(stored)) return std::nullopt;
    // A stored "70000" is out of range and gives nothing, just like the automatic form.
    return ParseBrakeCount(stored);
}

void StoreAutoBrake(platform::IniFile& ini) {
    ini.WriteString(kSettingsSection, kBrakeKey, kAutoBrake);
}

void StoreBrakeCount(platform::IniFile& ini, std::int32_t delayCount) {
    ini.WriteInteger(kSettingsSection, kBrakeKey, delayCount);
}

std::string ReadStoredPort(const platform::IniFile& ini) {
    return ini.ReadString(kSettingsSection, kPortKey, kDefaultPort);
}

void StorePortChoice(platform::IniFile& ini, std::string_view boxText) {
    ini.WriteString(kSettingsSection, kPortKey, bus::PortChoiceToStore(boxText));
}

bool ReadStoredSendAll(const platform::IniFile& ini) {
    return ini.ReadBool(kSettingsSection, kSendAllKey, false);
}

void StoreSendAll(platform::IniFile& ini, bool ticked) {
    ini.WriteBool(kSettingsSection, kSendAllKey, ticked);
}

std::int16_t ReadStoredBeepCount(const platform::IniFile& ini) {
    // The mask comes before the narrowing, so a stored 65536 gives 0 and 32768 gives -32768.
    const std::int32_t value = ini.ReadInteger(kSettingsSection, kBeepCountKey, 0);
    // Only the low 16 bits count, as a signed value: 65535 is -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

} // namespace kestrin::console
