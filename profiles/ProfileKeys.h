#pragma once
// Settings keys, section names and message texts of the profile store, in one place for the
// store, the dialog, the command-line tool and the tests.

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

/// "Profile" followed by n in decimal: both the name key in [Profiles] and the section name.
/// A negative n (nothing selected) names a section that normally does not exist.
inline std::string ProfileSection(int n) {
    return kProfilePrefix + std::to_string(n);
}

} // namespace kestrin::profiles
