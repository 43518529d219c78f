// The main window as people use it on a desktop: a refused entry keeps the focus and is told
// once, the status bar follows the port, a syntax error shows where it stands, the standard
// shortcuts, and the question before a changed command memo is lost.
#include "WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QTimer>

namespace kestrin::testing {
namespace {

using WindowHabitsTest = WindowFixture;

/// Types into an entry box and leaves it for the next control, as Tab would.
void TypeAndLeave(console::EntryBox* box, const QString& text, QWidget* next) {
    box->setFocus(Qt::TabFocusReason);
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, text);
    next->setFocus(Qt::TabFocusReason);
}

struct RefusedCase {
    const char* name;
    bool portBox;
    const char* typed;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name << ": '" << c.typed << "'";
}

class RefusedEntryTest : public WindowFixture, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedEntryTest, IsToldOnceAndTheBoxKeepsTheFocusWithItsTextSelected) {
    const RefusedCase& c = GetParam();
    Make();
    console::EntryBox* box = c.portBox ? form->PortBox : form->BrakeBox;
    const int portBefore = form->I2C->PortAdr();
    const std::int32_t delayBefore = form->I2C->DelayCount();

    TypeAndLeave(box, c.typed, form->BaseAdr0Edit);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    // The next keys go where the fault is, and replace it.
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->lineEdit()->selectedText(), c.typed);

    // Leaving once more with the same text: the user has been told; the box lets go.
    form->BaseAdr0Edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(MessageTexts().size(), 1u);
    EXPECT_TRUE(form->BaseAdr0Edit->hasFocus());
    EXPECT_EQ(form->I2C->PortAdr(), portBefore);
    EXPECT_EQ(form->I2C->DelayCount(), delayBefore);
    EXPECT_EQ(Stored(c.portBox ? "Port" : "Brake"), "<absent>");

    // Enter asks for the entry once more, so it is told again.
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(MessageTexts().size(), 2u);
    EXPECT_TRUE(box->hasFocus());

    // A good entry after it is applied as ever, and the focus moves on.
    Enter(box, c.portBox ? "278" : "500");
    EXPECT_EQ(MessageTexts().size(), 2u);
    EXPECT_TRUE(form->SendBtn->hasFocus());
    if (c.portBox) {
        EXPECT_EQ(form->I2C->PortAdr(), 0x278);
    } else {
        EXPECT_EQ(form->I2C->DelayCount(), 500);
    }
}

INSTANTIATE_TEST_SUITE_P(
    WindowHabitsTest, RefusedEntryTest,
    ::testing::Values(
        RefusedCase{"PortNoHex", true, "G", "'$0G' is not a valid integer value"},
        RefusedCase{"BrakeNoNumber", false, "fast", "'fast' is not a valid integer value"},
        RefusedCase{"BrakeTooLarge", false, "70000",
                    "'70000' is out of range: the I2C brake takes 0 to 65535, or Auto."},
        RefusedCase{"BrakeNegative", false, "-1",
                    "'-1' is out of range: the I2C brake takes 0 to 65535, or Auto."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowHabitsTest, TheStatusBarFollowsThePortInUse) {
    Make();
    ASSERT_NE(form->BackendLabel, nullptr);
    EXPECT_TRUE(form->BackendLabel->FullText().contains("port in use: LPT1 0378"))
        << form->BackendLabel->FullText().toStdString();
    TypeAndLeave(form->PortBox, "278", form->BaseAdr0Edit);
    ASSERT_EQ(form->I2C->PortAdr(), 0x278);
    const QString line = form->BackendLabel->FullText();
    EXPECT_TRUE(line.contains("port in use: 0278")) << line.toStdString();
    EXPECT_FALSE(line.contains("port in use: LPT1")) << line.toStdString();
    EXPECT_EQ(form->BackendLabel->toolTip(), line);
}

TEST_F(WindowHabitsTest, TheStatusBarShowsTheBackendAndWhatStandsThereWhole) {
    backendDescription = "simulated bench (no parallel port found)";
    backendDetails = {{"bench: LPT1 0378"}, {"Philips Standard wiring"}, {"24C02 at A0"},
                      {"24C256 at AE"},     {"PCF8574 at 40"},           {"LM75 at 90"}};
    Make();
    ASSERT_NE(form->BackendLabel, nullptr);
    // At the window's own width both lines show whole: the reason and every chip.
    EXPECT_EQ(form->BackendLabel->text(), form->BackendLabel->FullText());
    EXPECT_EQ(form->BackendLabel->text(),
              "simulated bench (no parallel port found), port in use: LPT1 0378, profile: "
              "Philips Standard\n"
              "bench: LPT1 0378, Philips Standard wiring, 24C02 at A0, 24C256 at AE, "
              "PCF8574 at 40, LM75 at 90");
}

// Too narrow for the whole line, the status bar drops chips, not the facts that explain a
// failing bus: the device that holds SCL and the line held low; the profile stays too.
TEST_F(WindowHabitsTest, ACutStatusLineKeepsTheStretcherAndTheLineHeldLow) {
    sim::BenchConfig config = sim::DefaultBenchConfig();
    config.devices.push_back(sim::MakeDevice("STRETCH", 0x20));
    config.sdaLowFault = true;
    backendDescription = "simulated bench (chosen with --sim)";
    benchDetails = true;
    Make(std::nullopt, config);
    ASSERT_NE(form->BackendLabel, nullptr);
    form->resize(420, form->height());
    QCoreApplication::processEvents();
    const QStringList shown = form->BackendLabel->text().split('\n');
    ASSERT_EQ(shown.size(), 2);
    const QFontMetrics metrics = form->BackendLabel->fontMetrics();
    for (const QString& line : shown)
        EXPECT_LE(metrics.horizontalAdvance(line), form->BackendLabel->contentsRect().width())
            << line.toStdString();
    // The first line fits at the narrowest the window goes; its profile is at its end either way.
    EXPECT_TRUE(shown[0].endsWith("profile: Philips Standard")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].startsWith("LPT1 0378, Philips Standard wiring"))
        << shown[1].toStdString();
    EXPECT_TRUE(shown[1].endsWith(QString::fromUtf8("\u2026, STRETCH at 20, SDA held low")))
        << shown[1].toStdString();
    EXPECT_FALSE(shown[1].contains("LM75")) << shown[1].toStdString();
    // The tool tip still holds every part.
    EXPECT_TRUE(form->BackendLabel->toolTip().contains("LM75 at 90, STRETCH at 20, SDA held low"));
}

TEST_F(WindowHabitsTest, ASyntaxErrorPutsTheCaretOnTheCharacterWhereItStands) {
    Make();
    SetCommands("s A0 00 p\ns A0 q1 p\ns 40 p\n");
    form->SendAllCB->setChecked(true);
    form->SendBtn->setFocus();
    Click(form->SendBtn);
    ASSERT_EQ(MessageTexts(), std::vector<std::string>{"Syntaxerror\ncolumn 6: 'q'"});
    EXPECT_EQ(messages.messages[0].caption, "Syntax?");
    EXPECT_EQ(Received(), (QStringList{"sA0+ 00+p ", "s40+p "})); // the run went on
    const QTextCursor caret = form->SendMemo->textCursor();
    EXPECT_EQ(caret.blockNumber(), 1);
    EXPECT_EQ(caret.selectionStart() - caret.block().position(), 5);
    EXPECT_EQ(caret.selectedText(), "q"); // typing replaces the fault
    EXPECT_TRUE(form->SendMemo->hasFocus());
}

struct ShortcutCase {
    const char* name;
    QKeySequence keys;
};

void PrintTo(const ShortcutCase& c, std::ostream* out) {
    *out << c.name << " " << c.keys.toString().toStdString();
}

class ShortcutTest : public WindowFixture, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(ShortcutTest, WorksFromTheCommandMemo) {
    const ShortcutCase& c = GetParam();
    Make();
    form->SendMemo->setFocus();
    bool aboutShown = false;
    QTimer::singleShot(0, form.get(), [&] {
        if (form->AboutBox->isVisible()) {
            aboutShown = true;
            form->AboutBox->reject();
        }
    });
    const QKeyCombination key = c.keys[0];
    QTest::keyClick(form->SendMemo, key.key(), key.keyboardModifiers());
    const std::string name = c.name;
    EXPECT_EQ(messages.openDialogs.size(), name == "Open" ? 1u : 0u);
    // With no file yet, Save asks for one as Save command file does.
    EXPECT_EQ(messages.saveDialogs.size(), name == "Save" || name == "SaveAs" ? 1u : 0u);
    EXPECT_EQ(aboutShown, name == "About");
    EXPECT_EQ(form->isVisible(), name != "Quit");
    EXPECT_EQ(form->SendMemo->toPlainText(), ""); // no key reached the memo as text
}

INSTANTIATE_TEST_SUITE_P(WindowHabitsTest, ShortcutTest,
                         ::testing::Values(ShortcutCase{"Open", QKeySequence("Ctrl+O")},
                                           ShortcutCase{"Save", QKeySequence("Ctrl+S")},
                                           ShortcutCase{"SaveAs", QKeySequence("Ctrl+Shift+S")},
                                           ShortcutCase{"Quit", QKeySequence("Ctrl+Q")},
                                           ShortcutCase{"About", QKeySequence("F1")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowHabitsTest, TheMenusShowTheShortcuts) {
    Make();
    EXPECT_EQ(form->Loadsendfile1->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(form->Save1->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(form->Savesendfile1->shortcut(), QKeySequence("Ctrl+Shift+S"));
    EXPECT_EQ(form->Exit1->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_EQ(form->Dump1->shortcut(), QKeySequence("Ctrl+D"));
    EXPECT_EQ(form->Wire1->shortcut(), QKeySequence("Ctrl+T"));
    EXPECT_EQ(form->settings1->shortcut(), QKeySequence("Ctrl+P"));
    EXPECT_EQ(form->FreeBus1->shortcut(), QKeySequence("Ctrl+B"));
    EXPECT_EQ(form->About1->shortcut(), QKeySequence("F1"));
    // No two items share a key.
    QList<QKeySequence> keys;
    for (QAction* item :
         {form->Loadsendfile1, form->Save1, form->Savesendfile1, form->Savereceivefile1,
          form->Exit1, form->Dump1, form->Wire1, form->settings1, form->FreeBus1, form->About1}) {
        if (item->shortcut().isEmpty()) continue;
        EXPECT_FALSE(keys.contains(item->shortcut())) << item->text().toStdString();
        keys << item->shortcut();
    }
    // The captions stay as they are.
    EXPECT_EQ(form->Loadsendfile1->text(), "&Load command file ...");
    EXPECT_EQ(form->Savesendfile1->text(), "&Save command file ...");
    EXPECT_EQ(form->Exit1->text(), "&Exit");
}

class ExitPromptTest : public WindowFixture {
  protected:
    /// Types at the end of the command memo.
    void TypeCommands(const QString& text) {
        form->SendMemo->setFocus();
        form->SendMemo->moveCursor(QTextCursor::End);
        QTest::keyClicks(form->SendMemo, text);
    }
    /// Shows the closed window again, active, so that its shortcuts answer.
    void Reshow() {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
};

TEST_F(ExitPromptTest, AnUnchangedMemoLeavesWithoutAQuestion) {
    Make();
    form->Exit1->trigger();
    EXPECT_TRUE(messages.questions.empty());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ExitPromptTest, CancelKeepsTheProgramAndTheRunGoingAndNoLeavesWithoutSaving) {
    Make();
    TypeCommands("s A0 p");
    messages.questionAnswers = {platform::Answer::Cancel};
    form->Exit1->trigger();
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text,
              "The command memo has changed since it was loaded or saved. Save it?");
    EXPECT_EQ(messages.questions[0].caption, "Kestrin");
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->Cancelled); // taken back: nothing was cancelled
    EXPECT_TRUE(messages.saveDialogs.empty());

    messages.questionAnswers = {platform::Answer::No};
    form->close(); // the close box asks too
    EXPECT_EQ(messages.questions.size(), 2u);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(messages.saveDialogs.empty());
}

TEST_F(ExitPromptTest, YesSavesTheCommandFileAndLeavesUnlessTheSaveIsCancelled) {
    Make();
    TypeCommands("s A0 p");
    // The save dialog is cancelled: nothing is saved and the program stays.
    messages.questionAnswers = {platform::Answer::Yes};
    QTest::keyClick(form->SendMemo, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(messages.saveDialogs.size(), 1u);
    EXPECT_TRUE(form->isVisible());

    const std::filesystem::path file = Path("commands.iic");
    messages.questionAnswers = {platform::Answer::Yes};
    messages.fileAnswers = {file.string()};
    form->Exit1->trigger();
    EXPECT_EQ(ReadBytes(file), "s A0 p\r\n");
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ExitPromptTest, LoadingOrSavingMakesTheMemoUnchangedAgain) {
    const std::filesystem::path file = Path("start.iic");
    WriteBytes(file, "s 90 x p\r\n");
    Make(file.string()); // loaded at start
    form->close();
    EXPECT_TRUE(messages.questions.empty());
    Reshow();

    TypeCommands(" ; note");
    messages.fileAnswers = {file.string()};
    QTest::keyClick(form->SendMemo, Qt::Key_S, Qt::ControlModifier); // saved
    EXPECT_EQ(ReadBytes(file), "s 90 x p\r\n ; note\r\n");
    form->close();
    EXPECT_TRUE(messages.questions.empty());
    Reshow();

    TypeCommands("x");
    messages.fileAnswers = {file.string()};
    form->Loadsendfile1->trigger(); // loaded again: the typed change is gone
    form->close();
    EXPECT_TRUE(messages.questions.empty());
}

TEST_F(ExitPromptTest, CtrlSSavesIntoTheMemosFileWithoutADialog) {
    Make();
    const std::filesystem::path file = Path("mine.iic");
    WriteBytes(file, "s A0 p\r\n");
    messages.fileAnswers = {file.string()};
    form->Loadsendfile1->trigger();
    TypeCommands(" ; and more");
    QTest::keyClick(form->SendMemo, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.saveDialogs.size(), 0u) << "the memo has its file";
    EXPECT_EQ(ReadBytes(file), "s A0 p\r\n ; and more\r\n");
    form->close();
    EXPECT_TRUE(messages.questions.empty()) << "saved: nothing left to ask about";
    Reshow();
    // Save command file still asks, offering the memo's file.
    messages.fileAnswers = {};
    QTest::keyClick(form->SendMemo, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(messages.saveDialogs.size(), 1u);
    EXPECT_EQ(messages.saveDialogs[0].fileName, file.string());
}

TEST_F(ExitPromptTest, TheTitleMarksChangesNoFileHolds) {
    Make();
    EXPECT_EQ(form->windowTitle(), "Kestrin");
    TypeCommands("s A0 p");
    EXPECT_EQ(form->windowTitle(), "Kestrin *");
    const std::filesystem::path file = Path("marked.iic");
    messages.fileAnswers = {file.string()};
    form->Savesendfile1->trigger();
    EXPECT_EQ(form->windowTitle().toStdString(), "Kestrin - " + file.string());
    TypeCommands(" ; more");
    EXPECT_EQ(form->windowTitle().toStdString(), "Kestrin - " + file.string() + " *");
    form->SendMemo->undo();
    EXPECT_EQ(form->windowTitle().toStdString(), "Kestrin - " + file.string())
        << "undone back to what the file holds";
}

TEST_F(WindowHabitsTest, EachFileDialogIsOneOfItsOwn) {
    Make();
    messages.fileAnswers = {};
    form->Loadsendfile1->trigger();
    form->Savesendfile1->trigger();
    form->Savereceivefile1->trigger();
    ASSERT_EQ(messages.openDialogs.size(), 1u);
    ASSERT_EQ(messages.saveDialogs.size(), 2u);
    const std::string load = messages.openDialogs[0].purpose;
    const std::string save = messages.saveDialogs[0].purpose;
    const std::string receive = messages.saveDialogs[1].purpose;
    EXPECT_FALSE(load.empty());
    EXPECT_NE(load, save);
    EXPECT_NE(save, receive) << "a receive file is never offered the command file's name";
}

} // namespace
} // namespace kestrin::testing
