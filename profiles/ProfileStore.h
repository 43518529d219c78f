#pragma once
// The profile store: named signal maps in the settings file, the working profile, and the
// driver, and the moves between the three. No widget types, so the command-line tool uses it.

#include "profiles/WorkingProfile.h"

#include <string>

namespace kestrin::platform {
class IniFile;
class MessageService;
} // namespace kestrin::platform

namespace kestrin::bus {
class TPI2C;
}

namespace kestrin::profiles {

struct BuiltInProfile;

/// Writes the two built-in profiles in their fixed order, as on first use.
void WriteBuiltInProfiles(platform::IniFile& ini);
/// Writes one built-in profile as profile n: its name key and keys 1..15 of its section.
void WriteBuiltInProfile(platform::IniFile& ini, int n, const BuiltInProfile& profile);
/// Whether `name` is that of a built-in profile (exact comparison, as ProfileExists).
bool IsBuiltInName(const std::string& name);

/// Delete's renumbering: moves profiles first+1 .. count down by one (name, keys 1..15 and
/// both default texts) and erases the section of the former last profile, "Profile" + count,
/// and its name key.
void MoveProfilesDown(platform::IniFile& ini, int first, int count);

class ProfileStore {
  public:
    /// Works on `profile`, which the caller owns (the dialog mirrors it in its controls).
    ProfileStore(WorkingProfile& profile, platform::MessageService& messages);

    /// The settings file object; the owner keeps it alive and sets it before any operation.
    void SetIniFile(platform::IniFile* file) { ini_ = file; }
    platform::IniFile* IniFile() const { return ini_; }

    WorkingProfile& Profile() { return profile_; }
    const WorkingProfile& Profile() const { return profile_; }

    /// Fills the list (writing the built-in profiles when the file has none), selects the
    /// active profile and loads it.
    void LoadProfiles();
    void LoadProfile(const std::string& section);
    void SaveProfile(const std::string& section);
    /// Saves into the selected profile's section and makes it the active one.
    void SaveActiveProfile();
    /// Exact, case-sensitive comparison with every name in the list.
    bool ProfileExists(const std::string& name) const;
    /// Appends the working profile under a new name and makes it active; refuses duplicates.
    void AddProfile(const std::string& name);
    /// Removes the selected profile and loads a neighbour, which becomes the active profile.
    /// Returns false, having done nothing, when none is selected.
    bool DeleteProfile();
    /// Gives the selected profile a new name; refuses a name another profile has (with the
    /// duplicate message). Returns whether the selected profile now has `name`.
    bool RenameProfile(const std::string& name);
    /// Appends each built-in profile whose name the list lacks, with its built-in values;
    /// where nothing is selected the first one appended is selected, loaded and made active.
    /// Returns how many were appended.
    int RestoreBuiltInProfiles();
    /// Selects and loads the profile that the settings file names as active; with none (the
    /// last one deleted) nothing is selected and the working values stay. Returns whether one
    /// was loaded.
    bool LoadActiveProfile();

    void ApplyToDriver(bus::TPI2C& driver);
    void ReadFromDriver(const bus::TPI2C& driver);

  private:
    platform::IniFile& Ini() const;

    WorkingProfile& profile_;
    platform::MessageService& messages_;
    platform::IniFile* ini_ = nullptr;
};

} // namespace kestrin::profiles
