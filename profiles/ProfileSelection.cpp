/*
 * Fills the store's working profile for a caller that may name the profile it wants, and lists the
 * names with the selected one starred. SelectProfile first loads a starting state, from the
 * built-in tables when the file's Count is 0 and through LoadProfiles otherwise. Only then does it
 * look the name up, because the search runs over the names just loaded. An unknown name therefore
 * throws with the working profile already replaced.
 */
#include "profiles/ProfileSelection.h"

#include "platform/Conversion.h"
#include "platform/IniFile.h"
#include "profiles/BuiltInProfiles.h"
#include "profiles/ProfileKeys.h"

#include <algorithm>

namespace kestrin::profiles {

namespace {

/// What the window's first start would write and then load for profile n, without writing.
void TakeBuiltIn(const platform::IniFile& ini, WorkingProfile& profile, int n) {
    // SelectProfile may call this twice in a row, so the list is emptied first or the names would
    // appear double.
    profile.names.clear();
    for (const auto& builtIn : kBuiltInProfiles)
        profile.names.push_back(builtIn.name);
    profile.selected = n;
    const ProfileTable& table = kBuiltInProfiles[static_cast<std::size_t>(n)].table;
    // Tags start at 1 and the table at 0, so tag 1 takes table[0].
    for (int tag = 1; tag <= kSelectorCount; ++tag)
        profile.SetSelector(tag, table[static_cast<std::size_t>(tag - 1)]);
    // The first start keeps other keys of an old section, the default texts among them.
    profile.default0 = ini.ReadString(ProfileSection(n), kDefault0Key, kDefaultOutputText);
    profile.default2 = ini.ReadString(ProfileSection(n), kDefault2Key, kDefaultOutputText);
}

} // namespace

void SelectProfile(ProfileStore& store, const std::optional<std::string>& name) {
    WorkingProfile& profile = store.Profile();
    if (!store.IniFile()) throw std::logic_error("The profile store has no settings file.");
    const platform::IniFile& ini = *store.IniFile();
    const bool firstUse = ini.ReadInteger(kProfilesSection, kCountKey, 0) == 0;
    if (firstUse)
        TakeBuiltIn(ini, profile, 0);
    else
        store.LoadProfiles();
    if (!name) return;
    const auto found = std::find(profile.names.begin(), profile.names.end(), *name);
    if (found == profile.names.end()) {
        std::string known;
        for (const auto& n : profile.names)
            known += (known.empty() ? "'" : ", '") + n + "'";
        throw UnknownProfileError(
            "no profile named '" + *name + "' in " + store.IniFile()->FileName().string() +
            (known.empty() ? " (it holds none)" : " (it holds " + known + ")"));
    }
    // Taken as an index now, since TakeBuiltIn clears names and so invalidates found.
    const int n = static_cast<int>(found - profile.names.begin());
    if (firstUse) {
        TakeBuiltIn(ini, profile, n);
        return;
    }
    profile.selected = n;
    store.LoadProfile(ProfileSection(n));
}

std::string FormatProfileList(const WorkingProfile& profile) {
    std::string out;
    // A negative selected matches no row, so no line gets the star.
    for (std::size_t i = 0; i < profile.names.size(); ++i)
        out += (static_cast<int>(i) == profile.selected ? "* " : "  ") +
               platform::PrintableText(profile.names[i]) + "\n";
    return out;
}

} // namespace kestrin::profiles
