/*
 * Moves named signal maps between the settings file, one working profile in memory and the driver.
 * A main section holds the count, the number of the active profile and one name per profile
 * number, while the values of each profile sit in a numbered section of their own. The list of
 * names in memory mirrors those numbers, so adding, deleting and restoring must change list and
 * file together. The settings file object has to be set first, and LoadProfiles has to fill the
 * list before the operations that work by position.
 */
#include "profiles/ProfileStore.h"

#include "bus/TPI2C.h"
#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "profiles/BuiltInProfiles.h"
#include "profiles/ProfileKeys.h"
#include "profiles/ProfileMapping.h"

#include <algorithm>
#include <stdexcept>

namespace kestrin::profiles {

namespace {

// A damaged Count could otherwise make start-up read the file billions of times.
constexpr int kMaxProfiles = 1000;

std::string TagKey(int tag) {
    return std::to_string(tag);
}

// The braces fill the fields by position: map, then port value 0, then port value 2.
DriverProfile FromDriver(const bus::TPI2C& driver) {
    return {driver.SignalMap(), driver.InitialPortValue0(), driver.InitialPortValue2()};
}

} // namespace

void WriteBuiltInProfiles(platform::IniFile& ini) {
    ini.WriteInteger(kProfilesSection, kActiveProfileKey, 0);
    ini.WriteInteger(kProfilesSection, kCountKey, static_cast<int>(kBuiltInProfiles.size()));
    for (std::size_t n = 0; n < kBuiltInProfiles.size(); ++n)
        WriteBuiltInProfile(ini, static_cast<int>(n), kBuiltInProfiles[n]);
}

// Leaves the two default texts unwritten; LoadProfile then falls back to kDefaultOutputText for
// them. Tags count from 1 and the table from 0, so tag 1 takes table[0] and tag 15 takes
// table[14].
void WriteBuiltInProfile(platform::IniFile& ini, int n, const BuiltInProfile& profile) {
    const std::string section = ProfileSection(n);
    ini.WriteString(kProfilesSection, section, profile.name);
    for (int tag = 1; tag <= kSelectorCount; ++tag)
        ini.WriteInteger(section, TagKey(tag), profile.table[static_cast<std::size_t>(tag - 1)]);
}

// Here `count` is the number of profiles left after the delete. With four profiles and number 1
// deleted, first is 1 and count is 3: 2 is copied to 1, 3 to 2, and section 3 is erased. The loop
// must run upwards, so that each section is read before it is overwritten. When the last profile
// goes, first equals count and only the erasing is done.
void MoveProfilesDown(platform::IniFile& ini, int first, int count) {
    for (int i = first; i < count; ++i) {
        const std::string to = ProfileSection(i);
        const std::string from = ProfileSection(i + 1);
        ini.WriteString(kProfilesSection, to, ini.ReadString(kProfilesSection, from, ""));
        for (int tag = 1; tag <= kSelectorCount; ++tag)
            ini.WriteInteger(to, TagKey(tag), ini.ReadInteger(from, TagKey(tag), 0));
        // A source without default texts gets the fallback written out, which also replaces what
        // the deleted profile had left in the target section.
        ini.WriteString(to, kDefault0Key, ini.ReadString(from, kDefault0Key, kDefaultOutputText));
        ini.WriteString(to, kDefault2Key, ini.ReadString(from, kDefault2Key, kDefaultOutputText));
    }
    ini.EraseSection(ProfileSection(count));
    // The former last name key would lie beyond Count: read by nothing, yet it still names a
    // profile that is gone to anyone who opens the file.
    ini.DeleteKey(kProfilesSection, ProfileSection(count));
}

ProfileStore::ProfileStore(WorkingProfile& profile, platform::MessageService& messages)
    : profile_(profile), messages_(messages) {}

// Throws std::logic_error when no settings file has been set; the operations that use the file get
// it through here.
platform::IniFile& ProfileStore::Ini() const {
    if (!ini_) throw std::logic_error("The profile store has no settings file.");
    return *ini_;
}

void ProfileStore::LoadProfiles() {
    platform::IniFile& ini = Ini();
    int count = ini.ReadInteger(kProfilesSection, kCountKey, 0);
    // A missing Count reads as 0 too, so a new file and one whose profiles were all deleted both
    // get the built-in ones at the next load.
    if (count == 0) {
        WriteBuiltInProfiles(ini);
        count = static_cast<int>(kBuiltInProfiles.size());
    }
    count = std::min(count, kMaxProfiles);
    profile_.names.clear();
    profile_.selected = -1;
    for (int n = 0; n < count; ++n)
        profile_.names.push_back(ini.ReadString(kProfilesSection, ProfileSection(n), ""));
    const int active = ini.ReadInteger(kProfilesSection, kActiveProfileKey, 0);
    // An active number outside the list selects nothing: with three profiles, 0 to 2 are kept,
    // while 3 or a negative number gives -1.
    profile_.selected = active >= 0 && active < count ? active : -1;
    LoadProfile(ProfileSection(profile_.selected));
}

// Replaces the selectors and default texts but leaves the names and the selection alone. A missing
// selector key reads as index 0; an index the selector has no item for becomes -1, so a damaged
// file cannot select past the end.
void ProfileStore::LoadProfile(const std::string& section) {
    platform::IniFile& ini = Ini();
    for (int tag = 1; tag <= kSelectorCount; ++tag) {
        const int index = ini.ReadInteger(section, TagKey(tag), 0);
        profile_.SetSelector(tag, index >= 0 && index < SelectorItemCount(tag) ? index : -1);
    }
    profile_.default0 = ini.ReadString(section, kDefault0Key, kDefaultOutputText);
    profile_.default2 = ini.ReadString(section, kDefault2Key, kDefaultOutputText);
}

void ProfileStore::SaveProfile(const std::string& section) {
    platform::IniFile& ini = Ini();
    for (int tag = 1; tag <= kSelectorCount; ++tag)
        ini.WriteInteger(section, TagKey(tag), profile_.Selector(tag));
    ini.WriteString(section, kDefault0Key, profile_.default0);
    ini.WriteString(section, kDefault2Key, profile_.default2);
}

void ProfileStore::SaveActiveProfile() {
    const int n = profile_.selected;
    // The values go first: if writing them throws, the active number in the file is still the
    // former one.
    SaveProfile(ProfileSection(n));
    Ini().WriteInteger(kProfilesSection, kActiveProfileKey, n);
}

bool ProfileStore::ProfileExists(const std::string& name) const {
    return std::find(profile_.names.begin(), profile_.names.end(), name) != profile_.names.end();
}

// The new number is the list's former length: with three names stored, the new profile gets number
// 3 and Count becomes 4. The duplicate check comes before any change, so a refusal leaves list,
// selection and file as they were.
void ProfileStore::AddProfile(const std::string& name) {
    if (ProfileExists(name)) {
        messages_.ShowMessage(kDuplicateProfileText, kErrorCaption);
        return;
    }
    platform::IniFile& ini = Ini();
    profile_.names.push_back(name);
    const int n = static_cast<int>(profile_.names.size()) - 1;
    profile_.selected = n;
    ini.WriteString(kProfilesSection, ProfileSection(n), name);
    ini.WriteInteger(kProfilesSection, kActiveProfileKey, n);
    ini.WriteInteger(kProfilesSection, kCountKey, static_cast<int>(profile_.names.size()));
    SaveProfile(ProfileSection(n));
}

bool ProfileStore::DeleteProfile() {
    const int k = profile_.selected;
    if (k < 0 || k >= static_cast<int>(profile_.names.size())) return false;
    platform::IniFile& ini = Ini();
    profile_.names.erase(profile_.names.begin() + k);
    const int c = static_cast<int>(profile_.names.size());
    ini.WriteInteger(kProfilesSection, kCountKey, c);
    MoveProfilesDown(ini, k, c);
    // The next profile has moved into slot k and is taken; after deleting the last one, the one
    // before it is. Of three profiles, deleting number 1 leaves c = 2 and selects 1, deleting
    // number 2 also selects 1, and deleting a sole profile gives -1.
    profile_.selected = c > k ? k : c - 1;
    ini.WriteInteger(kProfilesSection, kActiveProfileKey, profile_.selected);
    LoadProfile(ProfileSection(profile_.selected));
    return true;
}

bool ProfileStore::RenameProfile(const std::string& name) {
    const int k = profile_.selected;
    if (k < 0 || k >= static_cast<int>(profile_.names.size())) return false;
    // Tested before the duplicate check, which would find the selected profile itself and refuse
    // its own name.
    if (profile_.names[static_cast<std::size_t>(k)] == name) return true;
    if (ProfileExists(name)) {
        messages_.ShowMessage(kDuplicateRenameText, kErrorCaption);
        return false;
    }
    profile_.names[static_cast<std::size_t>(k)] = name;
    Ini().WriteString(kProfilesSection, ProfileSection(k), name);
    return true;
}

// Goes by name alone, so a built-in profile that was renamed counts as missing and is appended
// again. Existing profiles keep their numbers.
int ProfileStore::RestoreBuiltInProfiles() {
    platform::IniFile& ini = Ini();
    int restored = 0;
    int first = -1;
    for (const BuiltInProfile& builtIn : kBuiltInProfiles) {
        if (ProfileExists(builtIn.name)) continue;
        const int n = static_cast<int>(profile_.names.size());
        profile_.names.push_back(builtIn.name);
        // A section left behind under this number (by hand) must not lend its defaults.
        ini.EraseSection(ProfileSection(n));
        WriteBuiltInProfile(ini, n, builtIn);
        // Raised after each complete profile, so a write that fails midway leaves Count covering
        // only the finished ones.
        ini.WriteInteger(kProfilesSection, kCountKey, static_cast<int>(profile_.names.size()));
        if (first < 0) first = n;
        ++restored;
    }
    // With nothing selected (every profile was deleted) the first one back is taken, so that
    // the controls hold a working map rather than rows of "None".
    if (first >= 0 && profile_.selected < 0) {
        profile_.selected = first;
        ini.WriteInteger(kProfilesSection, kActiveProfileKey, first);
        LoadProfile(ProfileSection(first));
    }
    return restored;
}

bool IsBuiltInName(const std::string& name) {
    return std::any_of(kBuiltInProfiles.begin(), kBuiltInProfiles.end(),
                       [&name](const BuiltInProfile& p) { return name == p.name; });
}

// Checks the active number against the list in memory and does not read the names again, so the
// list must already match the file.
bool ProfileStore::LoadActiveProfile() {
    const int active = Ini().ReadInteger(kProfilesSection, kActiveProfileKey, 0);
    const int count = static_cast<int>(profile_.names.size());
    if (active < 0 || active >= count) {
        profile_.selected = -1;
        return false;
    }
    profile_.selected = active;
    LoadProfile(ProfileSection(active));
    return true;
}

void ProfileStore::ApplyToDriver(bus::TPI2C& driver) {
    // Starts from the driver's present values, so whatever ApplyProfile leaves alone goes back
    // unchanged. The values are handed over even when the outcome is InvalidDefaults; the message
    // follows afterwards.
    DriverProfile values = FromDriver(driver);
    const ApplyOutcome outcome = ApplyProfile(profile_, values);
    driver.SetInitialPortValue0(values.initialPortValue0);
    driver.SetInitialPortValue2(values.initialPortValue2);
    driver.SetSignalMap(values.map);
    if (outcome == ApplyOutcome::InvalidDefaults)
        messages_.ShowMessage(kInvalidDefaultsText, kErrorCaption);
}

void ProfileStore::ReadFromDriver(const bus::TPI2C& driver) {
    ReadProfile(FromDriver(driver), profile_);
}

} // namespace kestrin::profiles
