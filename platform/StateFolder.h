#pragma once
// Where the program keeps what it has to remember between runs but is no setting: the user's
// state folder.

#include <filesystem>
#include <string>

namespace kestrin::platform {

/// $XDG_STATE_HOME/kestrin, or ~/.local/state/kestrin when that variable is empty or not an
/// absolute path; empty when $HOME is no absolute path either, so nothing is kept.
std::filesystem::path UserStateFolder(const std::string& xdgStateHome, const std::string& home);

/// The same, from this process's environment.
std::filesystem::path UserStateFolderFromEnvironment();

} // namespace kestrin::platform
