#pragma once
// Settings keys, section names and message texts of the profile store, in one place for the
// store, the dialog, the command-line tool and the tests.

#include <optional>
#include <string>

namespace kestrin::profiles {

inline constexpr const char* kProfilesSection = "Profiles";
inline constexpr const char* kCountKey = "Count";
inline constexpr const char* kActiveProfileKey = "ActiveProfile";
inline constexpr const char* kProfilePrefix = "Profile";
inline constexpr const char* kDefault0Key = "Default0";
inline constexpr const char* kDefault2Key = "Default2";
inline constexpr const char* kDefaultOutputText = "FF";

inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kDuplicateProfileText = "Duplicate Profile. Profile not saved.";
inline constexpr const char* kInvalidDefaultsText = "Invalid default values.";
inline constexpr const char* kDeleteCaption = "Delete Profile";
inline constexpr const char* kDeleteQuestion = "Really?";
inline constexpr const char* kDuplicateRenameText = "Duplicate Profile. Profile not renamed.";
inline constexpr const char* kRenameCaption = "Rename Profile";
inline constexpr const char* kRestoreCaption = "Restore built-in profiles";
inline constexpr const char* kNothingToRestoreText = "The built-in profiles are all in the list.";

/// The Delete question: the designed "Really?", then which profile goes, and for a built-in
/// one that it can be had back.
inline std::string DeleteQuestionText(const std::string& name, bool builtIn) {
    std::string text = std::string(kDeleteQuestion) + "\n\nThe profile \"" + name +
                       "\" is removed from the settings file.";
    if (builtIn) text += " \"Restore built-in\" brings it back.";
    return text;
}

/// What the main window's status bar says about the profile the driver runs: its name, or
/// that there is none (the driver then keeps the map it had).
inline std::string DriverProfileText(const std::optional<std::string>& name, bool deleted) {
    if (!name) return "profile: none";
    return "profile: " + *name + (deleted ? " (deleted)" : "");
}

/// "Profile" followed by n in decimal: both the name key in [Profiles] and the section name.
/// A negative n (nothing selected) names a section that normally does not exist.
inline std::string ProfileSection(int n) {
    return kProfilePrefix + std::to_string(n);
}

} // namespace kestrin::profiles
