#include "profiles/ProfileMapping.h"

#include "profiles/ProfileConversions.h"

namespace kestrin::profiles {

namespace {

int AddressTag(int row) {
    return row * 3 + 1;
}

platform::LineEntry RowEntry(int addressIndex, int bitIndex, int inversionIndex) {
    return {IndexToPortAdr(addressIndex), IndexToMask(bitIndex), IndexToInverted(inversionIndex)};
}

} // namespace

ApplyOutcome ApplyProfile(const WorkingProfile& profile, DriverProfile& driver) {
    const auto value0 = TextToByte(profile.default0);
    if (!value0) return ApplyOutcome::InvalidDefaults;
    driver.initialPortValue0 = *value0;
    const auto value2 = TextToByte(profile.default2);
    if (!value2) return ApplyOutcome::InvalidDefaults;
    driver.initialPortValue2 = *value2;
    for (int row = 0; row < kRowCount; ++row) {
        const int tag = AddressTag(row);
        driver.map.*kRowEntries[row] =
            RowEntry(profile.Selector(tag), profile.Selector(tag + 1), profile.Selector(tag + 2));
    }
    return ApplyOutcome::Applied;
}

void ReadProfile(const DriverProfile& driver, WorkingProfile& profile) {
    profile.default0 = ByteToText(driver.initialPortValue0);
    profile.default2 = ByteToText(driver.initialPortValue2);
    for (int row = 0; row < kRowCount; ++row) {
        const int tag = AddressTag(row);
        const platform::LineEntry& entry = driver.map.*kRowEntries[row];
        profile.SetSelector(tag, PortAdrToIndex(entry.PortAdr));
        profile.SetSelector(tag + 1, MaskToIndex(entry.Mask));
        profile.SetSelector(tag + 2, InvertedToIndex(entry.Inverted));
    }
}

platform::SignalMap TableToSignalMap(const ProfileTable& table) {
    platform::SignalMap map;
    for (int row = 0; row < kRowCount; ++row) {
        const auto at = [&](int column) {
            return table[static_cast<std::size_t>(row * 3 + column)];
        };
        map.*kRowEntries[row] = RowEntry(at(0), at(1), at(2));
    }
    return map;
}

} // namespace kestrin::profiles
