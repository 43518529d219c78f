#pragma once
// Choosing a stored profile by name, and listing the stored profiles, for the command-line tool.

#include "profiles/ProfileStore.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace kestrin::profiles {

/// A profile name that the settings file does not hold.
class UnknownProfileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Loads the list as the window's start-up does, then, given a name, loads the first profile
/// of exactly that name instead of the active one. Never writes: where the file holds no
/// profiles yet, the built-in ones are taken as the window's first start would write them.
/// Throws UnknownProfileError.
void SelectProfile(ProfileStore& store, const std::optional<std::string>& name);

/// One line per profile in index order, "* " before the active one and "  " before the others.
std::string FormatProfileList(const WorkingProfile& profile);

} // namespace kestrin::profiles
