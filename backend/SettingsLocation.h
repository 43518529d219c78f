#pragma once
// Where the settings file lives: beside the executable in a build tree or a folder the program
// was copied to (a portable folder), in the user's configuration folder for an installed
// program or where the program's folder cannot be written.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kestrin::backend {

/// The executable's path with its extension replaced by ".ini"; the extension is what follows
/// the last "." after the last "/"; a name without one gets ".ini" appended.
std::filesystem::path SettingsFileBesideExecutable(const std::string& executable);

/// $XDG_CONFIG_HOME/kestrin/kestrin.ini, or ~/.config/kestrin/kestrin.ini when that variable
/// is empty or not absolute.
std::filesystem::path UserSettingsFile(const std::string& xdgConfigHome, const std::string& home);

struct SettingsLocationInputs {
    std::string executable;               ///< the program's full path
    std::optional<std::string> iniOption; ///< --ini FILE
    std::string xdgConfigHome;            ///< $XDG_CONFIG_HOME, may be empty
    std::string home;                     ///< $HOME
    /// Whether a folder can take new files; the real check asks the system.
    std::function<bool(const std::filesystem::path&)> folderWritable;
    /// Whether the executable is an installed one; the real check looks at its folders.
    std::function<bool(const std::filesystem::path&)> installed;
};

/// True for a program that an install put there: it sits in PREFIX/bin, and PREFIX/share/doc/
/// kestrin, which every install of Kestrin (cmake --install, the .deb) writes, is a folder. A
/// build tree (build/app/kestrin) and a portable folder have no such neighbour.
bool IsInstalledProgram(const std::filesystem::path& executable);

/// --ini wins; else the user's configuration folder for an installed program, so that a
/// per-user install under ~/.local keeps no settings in ~/.local/bin; else beside the
/// executable when that folder can be written; else the user's configuration folder.
std::filesystem::path ChooseSettingsFile(const SettingsLocationInputs& inputs);

/// The system's answer for a folder: it exists and this user may create files in it.
bool FolderIsWritable(const std::filesystem::path& folder);

} // namespace kestrin::backend
