#pragma once
// Moving a working profile into the driver's values and back, without touching a driver.

#include "platform/SignalMap.h"
#include "profiles/BuiltInProfiles.h"
#include "profiles/WorkingProfile.h"

#include <cstdint>

namespace kestrin::profiles {

/// The driver properties a profile sets: the signal map and the two initial port values.
struct DriverProfile {
    platform::SignalMap map = platform::kDefaultSignalMap;
    std::uint8_t initialPortValue0 = 0xFF;
    std::uint8_t initialPortValue2 = 0xFF;

    bool operator==(const DriverProfile&) const = default;
};

enum class ApplyOutcome { Applied, InvalidDefaults };

/// Sets the initial values in order and then the whole map. An invalid default text stops it
/// there: values set before it stay, the map is untouched.
ApplyOutcome ApplyProfile(const WorkingProfile& profile, DriverProfile& driver);

/// Fills the selectors and the two texts from the driver's values; names and selection stay.
void ReadProfile(const DriverProfile& driver, WorkingProfile& profile);

/// The map that a stored table of selector indices gives (a built-in profile applied).
platform::SignalMap TableToSignalMap(const ProfileTable& table);

} // namespace kestrin::profiles
