#pragma once
// A main window on the default simulated bench, with a quick clock, a counting beeper, a pump
// that a test can hook into, scripted dialogs and a settings file in a temporary folder.

#include "about/TAboutBox.h"
#include "console/ConsoleWidgets.h"
#include "console/MainWindow.h"
#include "sim/Bench.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FileBytes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace kestrin::testing {

/// Serves pending events like the program's pump, then runs the test's hook.
class HookedPump final : public platform::MessagePump {
  public:
    void ProcessPendingMessages() override {
        ++count;
        QCoreApplication::processEvents();
        if (onPump) onPump(count);
    }
    int count = 0;
    std::function<void(int)> onPump;
};

class WindowFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QCoreApplication::setApplicationName(console::kApplicationTitle);
    }
    void TearDown() override { form.reset(); }

    std::filesystem::path Path(const std::string& name) const {
        return std::filesystem::path(dir.path().toStdString()) / name;
    }

    /// Builds the window (its start-up runs in the constructor), shows and activates it.
    void Make(std::optional<std::string> commandFile = std::nullopt,
              sim::BenchConfig config = sim::DefaultBenchConfig()) {
        console::TForm1Setup setup;
        auto ownBench = std::make_unique<sim::Bench>(std::move(config));
        bench = ownBench.get();
        setup.port = std::move(ownBench);
        setup.backendDescription =
            backendDescription.empty() ? "simulated " + bench->Describe() : backendDescription;
        setup.backendDetails = benchDetails ? bench->ContentParts() : backendDetails;
        setup.ticks = std::make_unique<SteppingTicks>(400);
        auto ownBeeper = std::make_unique<platform::Beeper>();
        beeper = ownBeeper.get();
        setup.beeper = std::move(ownBeeper);
        auto ownPump = std::make_unique<HookedPump>();
        pump = ownPump.get();
        setup.pump = std::move(ownPump);
        setup.messages = &messages;
        setup.settingsFile = settingsFile;
        setup.commandFile = std::move(commandFile);
        setup.receiveMemoCapacity = receiveMemoCapacity;
        setup.wireSource = wireSource;
        form = std::make_unique<console::TForm1>(std::move(setup));
        if (form->I2C) form->I2C->SetDelayCount(0); // the bench needs no real bus timing
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The window system's activation reaches the widgets with the next events.
        ASSERT_TRUE(QTest::qWaitFor([this] { return form->isActiveWindow(); }));
    }

    void SetCommands(const QString& text) { form->SendMemo->setPlainText(text); }
    /// Puts the caret at `position` of the command memo, with nothing selected.
    void PlaceCaret(int position) {
        QTextCursor cursor = form->SendMemo->textCursor();
        cursor.setPosition(position);
        form->SendMemo->setTextCursor(cursor);
    }
    void Select(int start, int end) {
        QTextCursor cursor = form->SendMemo->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        form->SendMemo->setTextCursor(cursor);
    }
    QStringList Received() const { return console::MemoLines(form->ReceiveMemo->toPlainText()); }
    void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    /// Types into an entry box and ends the entry with Enter.
    void Enter(console::EntryBox* box, const QString& text) {
        box->setFocus(Qt::OtherFocusReason);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    std::string Stored(const char* key) const {
        return platform::IniFile(settingsFile).ReadString("Settings", key, "<absent>");
    }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : messages.messages)
            texts.push_back(m.text);
        return texts;
    }

    QTemporaryDir dir;
    std::filesystem::path settingsFile = Path("kestrin.ini");
    int receiveMemoCapacity = console::kReceiveMemoCapacity;
    /// The Wire window's source; empty: the driver's line log.
    std::function<std::unique_ptr<wire::WireSource>(bus::TPI2C&)> wireSource;
    /// The status bar's backend line and what stands there; empty: the bench's one long line.
    std::string backendDescription;
    std::vector<platform::StatusPart> backendDetails;
    /// The status bar's second line from the bench itself, part by part with its key facts.
    bool benchDetails = false;
    FakeMessageService messages;
    sim::Bench* bench = nullptr;
    platform::Beeper* beeper = nullptr;
    HookedPump* pump = nullptr;
    std::unique_ptr<console::TForm1> form;
};

} // namespace kestrin::testing
