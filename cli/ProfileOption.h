#pragma once
// The interface profile a kestrin-cli run drives the bus with, taken from the settings file
// that the window program keeps; the profiles subcommand (see cli/Commands.h) lists them.

#include "cli/CliSession.h"
#include "profiles/WorkingProfile.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace kestrin::cli {

/// The window program `kestrin` as seen from the folder this tool runs from: the one beside
/// it, as an installation puts the two; else the one where a build tree puts it
/// (`../app/kestrin`); with neither there, the place beside it.
std::filesystem::path WindowProgramNear(const std::filesystem::path& toolFolder);

/// The settings file of the window program: --ini FILE, else the one the window program found
/// by WindowProgramNear uses (beside it, or the user's configuration folder).
std::filesystem::path SettingsFileFor(const std::optional<std::string>& iniOption,
                                      const std::filesystem::path& toolFolder);

/// SettingsFileFor from the folder of the running tool.
std::filesystem::path SettingsFileFor(const std::optional<std::string>& iniOption);

/// The profile --profile names, or the active one. Reads the settings file and never writes
/// it. Throws UsageError for an unknown name, no active profile, or invalid default values.
profiles::WorkingProfile ChooseProfile(const GlobalOptions& options);

/// The chosen profile's map and default output values into the driver.
void ApplyChosenProfile(const profiles::WorkingProfile& profile, bus::TPI2C& driver);

} // namespace kestrin::cli
