#include "cli/ProfileOption.h"

#include "cli/HeadlessMessages.h"

#include "console/SettingsLocation.h"
#include "platform/IniFile.h"
#include "profiles/ProfileConversions.h"
#include "profiles/ProfileMapping.h"
#include "profiles/ProfileSelection.h"
#include "profiles/ProfileStore.h"

#include <QCoreApplication>

#include <cstdlib>
#include <ostream>

namespace kestrin::cli {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The window program keeps its settings beside itself; this tool reads the same file, so it
// looks for that program where an installation puts it (next to this tool) and, in a build
// tree, where the build put it.
std::filesystem::path WindowProgram() {
    std::filesystem::path here;
    if (QCoreApplication::instance()) here = QCoreApplication::applicationDirPath().toStdString();
    const std::filesystem::path sibling = here / "kestrin";
    std::error_code ignored;
#ifdef KESTRIN_WINDOW_PROGRAM
    const std::filesystem::path built = KESTRIN_WINDOW_PROGRAM;
    if (!std::filesystem::exists(sibling, ignored) && !built.empty() &&
        std::filesystem::exists(built, ignored))
        return built;
#endif
    return sibling;
}

/// The store only reads here and so shows nothing; should it ever, the run stops with the text.
class NoMessages final : public HeadlessMessages {
  public:
    void ShowMessage(const std::string& text, const std::string&) override {
        throw UsageError(text);
    }
};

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

std::filesystem::path SettingsFileFor(const std::optional<std::string>& iniOption) {
    console::SettingsLocationInputs where;
    where.executable = WindowProgram().string();
    where.iniOption = iniOption;
    where.xdgConfigHome = Environment("XDG_CONFIG_HOME");
    where.home = Environment("HOME");
    where.folderWritable = console::FolderIsWritable;
    return console::ChooseSettingsFile(where);
}

profiles::WorkingProfile ChooseProfile(const GlobalOptions& options) {
    std::filesystem::path file;
    profiles::WorkingProfile profile = Select(options, options.profile, file);
    if (profile.selected < 0) {
        throw UsageError("no active profile in " + file.string() +
                         ": choose one with --profile NAME (kestrin-cli profiles lists them)");
    }
    const std::string& name = profile.names[static_cast<std::size_t>(profile.selected)];
    if (!profiles::TextToByte(profile.default0) || !profiles::TextToByte(profile.default2)) {
        // The window shows this and goes on with the old map; a script is better off stopped.
        throw UsageError("profile '" + name + "' in " + file.string() +
                         ": Invalid default values. (BaseAdr+0 '" + profile.default0 +
                         "', BaseAdr+2 '" + profile.default2 + "')");
    }
    return profile;
}

void ApplyChosenProfile(const profiles::WorkingProfile& profile, bus::TPI2C& driver) {
    profiles::DriverProfile values{driver.SignalMap(), driver.InitialPortValue0(),
                                   driver.InitialPortValue2()};
    profiles::ApplyProfile(profile, values);
    driver.SetSignalMap(values.map);
    driver.SetInitialPortValue0(values.initialPortValue0);
    driver.SetInitialPortValue2(values.initialPortValue2);
}

int ListProfiles(const GlobalOptions& options, std::ostream& out) {
    std::filesystem::path file;
    // The mark tells which profile the file has active, whatever --profile chose for a run.
    out << profiles::FormatProfileList(Select(options, std::nullopt, file));
    return kExitOk;
}

} // namespace kestrin::cli
