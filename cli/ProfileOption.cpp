/*
 * Finds the settings file, loads a profile from it and hands the values to the driver.
 * SettingsFileFor() derives the file from --ini, the tool's folder and the environment; Select()
 * reads it through a ProfileStore. ChooseProfile() adds the checks a run needs, and its result is
 * meant for ApplyChosenProfile(), while the profiles command calls Select() directly and so lists
 * a file without those checks.
 */
#include "cli/ProfileOption.h"

#include "cli/Commands.h"
#include "cli/HeadlessMessages.h"

#include "backend/SettingsLocation.h"
#include "platform/IniFile.h"
#include "profiles/ProfileConversions.h"
#include "profiles/ProfileMapping.h"
#include "profiles/ProfileSelection.h"
#include "profiles/ProfileStore.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>

#include <cstdlib>
#include <ostream>

namespace kestrin::cli {

namespace {

// An unset variable reads as empty, since a std::string cannot be built from a null pointer.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The folder this tool runs from, as the kernel records it (links resolved), so that an
// installed copy and a build tree both find their window program without a compiled-in path.
std::filesystem::path RunningToolFolder() {
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed) return self.parent_path();
    // applicationDirPath() needs an application object, so without one the result is an empty
    // path, and WindowProgramNear() then yields names relative to the working directory.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath().toStdString();
    return {};
}

/// The store only reads here and so shows nothing; should it ever, the run stops with the text.
class NoMessages final : public HeadlessMessages {
  public:
    void ShowMessage(const std::string& text, const std::string&) override {
        throw UsageError(text);
    }
};

// Returns the profile as the store left it and puts the path read into `file`, which
// ChooseProfile() names in its errors. Without a name the file's active profile is the choice, and
// there may be none: `selected` is then negative.
profiles::WorkingProfile Select(const GlobalOptions& options,
                                const std::optional<std::string>& name,
                                std::filesystem::path& file) {
    file = SettingsFileFor(options.iniFile);
    platform::IniFile ini(file);
    profiles::WorkingProfile profile;
    NoMessages messages;
    profiles::ProfileStore store(profile, messages);
    store.SetIniFile(&ini);
    try {
        profiles::SelectProfile(store, name);
    } catch (const profiles::UnknownProfileError& e) {
        throw UsageError(std::string(e.what()) + "; kestrin-cli profiles lists them");
    }
    return profile;
}

} // namespace

std::filesystem::path WindowProgramNear(const std::filesystem::path& toolFolder) {
    const std::filesystem::path sibling = toolFolder / "kestrin";
    const std::filesystem::path inBuildTree = toolFolder.parent_path() / "app" / "kestrin";
    std::error_code ignored;
    // The build tree's path is taken only when the sibling is missing and that path exists: from
    // /b/cli it is /b/app/kestrin. A failed lookup counts as not there.
    if (!std::filesystem::exists(sibling, ignored) && std::filesystem::exists(inBuildTree, ignored))
        return inBuildTree;
    return sibling;
}

std::filesystem::path SettingsFileFor(const std::optional<std::string>& iniOption) {
    return SettingsFileFor(iniOption, RunningToolFolder());
}

// The folder is a parameter of its own, so the lookup can also run for a place other than the
// running tool's.
std::filesystem::path SettingsFileFor(const std::optional<std::string>& iniOption,
                                      const std::filesystem::path& toolFolder) {
    backend::SettingsLocationInputs where;
    where.executable = WindowProgramNear(toolFolder).string();
    where.iniOption = iniOption;
    where.xdgConfigHome = Environment("XDG_CONFIG_HOME");
    where.home = Environment("HOME");
    where.folderWritable = backend::FolderIsWritable;
    return backend::ChooseSettingsFile(where);
}

profiles::WorkingProfile ChooseProfile(const GlobalOptions& options) {
    std::filesystem::path file;
    profiles::WorkingProfile profile = Select(options, options.profile, file);
    if (profile.selected < 0) {
        throw UsageError("no active profile in " + file.string() +
                         ": choose one with --profile NAME (kestrin-cli profiles lists them)");
    }
    const std::string& name = profile.names[static_cast<std::size_t>(profile.selected)];
    // Both default values must convert to a byte, which is checked here before a driver is
    // involved.
    if (!profiles::TextToByte(profile.default0) || !profiles::TextToByte(profile.default2)) {
        // The window shows this and goes on with the old map; a script is better off stopped.
        throw UsageError("profile '" + name + "' in " + file.string() +
                         ": Invalid default values. (BaseAdr+0 '" + profile.default0 +
                         "', BaseAdr+2 '" + profile.default2 + "')");
    }
    return profile;
}

void ApplyChosenProfile(const profiles::WorkingProfile& profile, bus::TPI2C& driver) {
    // Starts from the driver's present map and values, so that whatever ApplyProfile() does not
    // set goes back unchanged.
    profiles::DriverProfile values{driver.SignalMap(), driver.InitialPortValue0(),
                                   driver.InitialPortValue2()};
    profiles::ApplyProfile(profile, values);
    driver.SetSignalMap(values.map);
    driver.SetInitialPortValue0(values.initialPortValue0);
    driver.SetInitialPortValue2(values.initialPortValue2);
}

CommandHandler AddProfilesCommand(CLI::App& command) {
    command.footer("Examples:\n"
                   "  kestrin-cli profiles                           the window's settings file\n"
                   "  kestrin-cli --ini other.ini profiles\n"
                   "  kestrin-cli --profile \"Mir-Tronic\" scan      run with one of them\n");
    return [](CommandRun& run) {
        // Select() needs a place for the path; the list does not show it.
        std::filesystem::path file;
        // The mark tells which profile the file has active, whatever --profile chose for a run.
        run.Out() << profiles::FormatProfileList(Select(run.Global(), std::nullopt, file));
        return int{kExitOk};
    };
}

} // namespace kestrin::cli
