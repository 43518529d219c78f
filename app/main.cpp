// kestrin: the windowed program. Sets the title, creates the main window (which starts up
// under its splash), then runs the message loop until the main window closes.

#include "about/ProgramPicture.h"
#include "app/DisplayCheck.h"
#include "app/ProgramBackend.h"
#include "app/ProgramOptions.h"
#include "backend/BackendTexts.h"
#include "backend/BenchFiles.h"
#include "backend/BenchWireSource.h"
#include "backend/OpenBackend.h"
#include "backend/SettingsLocation.h"
#include "console/MainWindow.h"
#include "desktop/ErrorReportingApplication.h"
#include "desktop/WidgetMessageService.h"
#include "dump/TDumpForm.h"
#include "platform/GuardedSaves.h"
#include "profiles/TBusSettingsDlg.h"
#include "profiles/TProfNameDlg.h"

#include <QIcon>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace kestrin;

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

int main(int argc, char** argv) {
    // The usage is printed before the application exists, which needs a display.
    {
        const std::vector<std::string> given(argv + std::min(argc, 1), argv + argc);
        std::vector<std::string> refused;
        if (app::ParseProgramArguments(given, &refused).showHelp) {
            std::fputs(app::kUsageText, stdout);
            return 0;
        }
    }
    const auto noDisplay = app::NoDisplayText([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    });
    if (noDisplay) {
        std::fprintf(stderr, "%s\n", noDisplay->c_str());
        return 1;
    }

    platform::ErrorReportingApplication application(argc, argv);
    QCoreApplication::setApplicationName(console::kApplicationTitle);
    QApplication::setWindowIcon(QIcon(about::DrawProgramPicture()));
    // Wayland compositors match a window to its desktop entry (and so its icon) by this name.
    QGuiApplication::setDesktopFileName("kestrin");

    platform::WidgetMessageService messages;
    platform::TopLevelErrorHandler errors(messages);
    application.SetErrorHandler(&errors);

    std::vector<std::string> notices;
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        arguments.push_back(argument.toStdString());
    }
    // A refused argument is reported; the others still count, so a typo in one option does
    // not change the settings file, the backend or the command file that were asked for.
    std::vector<std::string> refused;
    const app::ProgramOptions options = app::ParseProgramArguments(arguments, &refused);
    if (!refused.empty()) {
        std::string text;
        for (const std::string& problem : refused)
            text += problem + "\n";
        std::fprintf(stderr, "Error: %s%s", text.c_str(), app::kUsageText);
        notices.push_back(text + "\n" + app::kUsageText);
    }

    backend::ChosenBackend chosen = app::OpenProgramBackend(
        options.backend,
        [&messages](const std::string& message) {
            messages.ShowMessage(message, console::kApplicationTitle);
        },
        notices);
    if (chosen.Kind == backend::BackendKind::Refused) {
        const std::string refusal = backend::BackendLine(chosen);
        std::fprintf(stderr, "Error: %s\n", refusal.c_str());
        messages.ShowMessage(refusal, console::kApplicationTitle);
        return 1;
    }
    const std::string statusLine = backend::StatusBarLine(chosen);
    std::fprintf(stderr, "kestrin: %s\n", statusLine.c_str());
    const std::function<void()> afterBusWork = backend::AfterBusWork(chosen);
    // Every window's Save goes through a dialog that refuses the bench file and the chip
    // images, which a save over them would destroy.
    const std::vector<platform::FileInUse> benchFiles = backend::BenchFilesOf(chosen);
    platform::GuardedSaves windowMessages(messages, benchFiles);

    backend::SettingsLocationInputs where;
    where.executable = QCoreApplication::applicationFilePath().toStdString();
    where.iniOption = options.iniFile;
    where.xdgConfigHome = Environment("XDG_CONFIG_HOME");
    where.home = Environment("HOME");
    const std::filesystem::path settingsFile = backend::ChooseSettingsFile(where);
    // The user's configuration folder may not exist yet; the first write needs it.
    std::error_code ignored;
    std::filesystem::create_directories(settingsFile.parent_path(), ignored);

    console::TForm1Setup setup;
    setup.port = std::move(chosen.Port);
    const backend::StatusBarText statusBar = backend::StatusBarParts(chosen);
    setup.backendDescription = statusBar.heading;
    setup.backendDetails = statusBar.details;
    setup.afterBusWork = afterBusWork;
    setup.rawPorts = chosen.RawPorts;
    setup.messages = &windowMessages;
    setup.settingsFile = settingsFile;
    setup.commandFile = options.commandFile;
    // On the bench the Wire window shows the bus itself, what every device drives; on a real
    // port the driver's own log of what it drove and read back.
    if (sim::Bench* bench = chosen.Bench) {
        setup.wireSource = [bench](bus::TPI2C&) {
            return std::make_unique<backend::BenchWireSource>(*bench);
        };
    }

    console::TForm1 Form1(std::move(setup));
    messages.SetParent(&Form1);
    // The New Profile dialog and the dump window are created here, after the main window.
    platform::SteadyTickCounter dumpTicks;
    platform::WidgetMessageService dumpMessages;
    platform::GuardedSaves dumpDialogs(dumpMessages, benchFiles);
    dump::TDumpForm DumpForm({dumpDialogs, dumpTicks, afterBusWork}, settingsFile);
    dumpMessages.SetParent(&DumpForm);
    Form1.SetDumpWindowOpener([&DumpForm](bus::TPI2C& i2c) { DumpForm.ShowWith(&i2c); });
    profiles::TProfNameDlg ProfNameDlg;
    if (Form1.BusSettingsDlg) Form1.BusSettingsDlg->SetProfNameDlg(&ProfNameDlg);

    Form1.show();
    for (const std::string& notice : notices) {
        QTimer::singleShot(0, &Form1, [&messages, notice] {
            messages.ShowMessage(notice, console::kApplicationTitle);
        });
    }
    return application.exec();
}
