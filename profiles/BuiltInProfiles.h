#pragma once
// The two profiles written to the settings file the first time it holds none.

#include "platform/SignalMap.h"

#include <array>
#include <cstdint>

namespace kestrin::profiles {

/// Selector indices by key 1..15 (index 0 is key 1).
using ProfileTable = std::array<std::int16_t, 15>;

struct BuiltInProfile {
    const char* name;
    ProfileTable table;
};

/// The Philips-type adapter drives SDA from data bit 7, inverted. BaseAdr+1 (the status
/// register) cannot be written, so SDA out must sit at BaseAdr+0 for the bus to work at all.
inline constexpr BuiltInProfile kPhilipsStandardProfile{
    platform::kPhilipsStandardName, {0, 8, 1, 1, 8, 0, 2, 4, 0, 1, 4, 0, 0, 0, 0}};

inline constexpr BuiltInProfile kMirTronicProfile{platform::kMirTronicName,
                                                  {0, 5, 1, 1, 8, 1, 0, 8, 0, 1, 0, 0, 0, 1, 0}};

/// In the order they are written: profile 0, then profile 1.
inline constexpr std::array<BuiltInProfile, 2> kBuiltInProfiles{kPhilipsStandardProfile,
                                                                kMirTronicProfile};

} // namespace kestrin::profiles
