/*
 * Carries default texts through TextToByte and ByteToText and selectors through DecodeWiring and
 * EncodeWiring, so that a profile and the driver's values can be converted both ways.
 */
#include "profiles/ProfileMapping.h"

#include "platform/WiringTable.h"
#include "profiles/ProfileConversions.h"

namespace kestrin::profiles {

ApplyOutcome ApplyProfile(const WorkingProfile& profile, DriverProfile& driver) {
    const auto value0 = TextToByte(profile.default0);
    if (!value0) return ApplyOutcome::InvalidDefaults;
    // Stored before default2 is parsed: with "0F" and "XY" the driver keeps 0x0F here, its old
    // second value and its old map.
    driver.initialPortValue0 = *value0;
    const auto value2 = TextToByte(profile.default2);
    if (!value2) return ApplyOutcome::InvalidDefaults;
    driver.initialPortValue2 = *value2;
    driver.map = platform::DecodeWiring(profile.selectors);
    return ApplyOutcome::Applied;
}

void ReadProfile(const DriverProfile& driver, WorkingProfile& profile) {
    // The text comes back normalised: "1FF" is applied as 0xFF and reads back as "FF".
    profile.default0 = ByteToText(driver.initialPortValue0);
    profile.default2 = ByteToText(driver.initialPortValue2);
    profile.selectors = platform::EncodeWiring(driver.map);
}

platform::SignalMap TableToSignalMap(const ProfileTable& table) {
    platform::WiringSelectors selectors{};
    for (std::size_t key = 0; key < selectors.size(); ++key)
        selectors[key] = table[key];
    return platform::DecodeWiring(selectors);
}

} // namespace kestrin::profiles
