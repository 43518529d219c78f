#include "profiles/ProfileSelection.h"

#include "platform/IniFile.h"
#include "profiles/ProfileKeys.h"

#include <algorithm>

namespace kestrin::profiles {

void SelectProfile(ProfileStore& store, const std::optional<std::string>& name) {
    store.LoadProfiles();
    if (!name) return;
    WorkingProfile& profile = store.Profile();
    const auto found = std::find(profile.names.begin(), profile.names.end(), *name);
    if (found == profile.names.end()) {
        std::string known;
        for (const auto& n : profile.names)
            known += (known.empty() ? "'" : ", '") + n + "'";
        throw UnknownProfileError(
            "no profile named '" + *name + "' in " + store.IniFile()->FileName().string() +
            (known.empty() ? " (it holds none)" : " (it holds " + known + ")"));
    }
    profile.selected = static_cast<int>(found - profile.names.begin());
    store.LoadProfile(ProfileSection(profile.selected));
}

std::string FormatProfileList(const WorkingProfile& profile) {
    std::string out;
    for (std::size_t i = 0; i < profile.names.size(); ++i)
        out += (static_cast<int>(i) == profile.selected ? "* " : "  ") + profile.names[i] + "\n";
    return out;
}

} // namespace kestrin::profiles
