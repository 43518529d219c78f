// Start-up under the splash, the settings the window keeps, command and receive files, the
// About command and what the window shows about its backend.
#include "WindowFixture.h"

#include <QTimer>

#include <sys/stat.h>

namespace kestrin::testing {
namespace {

using WindowStartupTest = WindowFixture;

// Looks through the application's top-level windows because the callers need the box while the
// main window's constructor is still running and has given them no object to ask. Returns null
// when there is no such box, so callers must check.
about::TAboutBox* FindAboutBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<about::TAboutBox*>(widget)) return box;
    }
    return nullptr;
}

TEST_F(WindowStartupTest, AFirstStartTakesTheDefaultsAndWritesNoSetting) {
    Make();
    EXPECT_EQ(form->PortBox->currentText(), "LPT1");
    EXPECT_EQ(form->I2C->PortAdr(), 0x378);
    // The calibrated delay (the fixture sets the driver's to 0 afterwards for speed).
    const QString brake = form->BrakeBox->currentText();
    ASSERT_TRUE(brake.startsWith("Auto: ")) << brake.toStdString();
    // "Auto: " is six characters, so mid(6) leaves the number alone. toInt gives 0 for text that
    // is no number, so this also fails on a label without digits.
    EXPECT_GT(brake.mid(6).toInt(), 0) << brake.toStdString();
    EXPECT_FALSE(form->SendAllCB->isChecked());
    EXPECT_EQ(form->I2C->BeepCount(), 0);
    EXPECT_EQ(form->Label1->text(), "I2C ok.");
    EXPECT_EQ(form->windowTitle(), "Kestrin");
    EXPECT_EQ(form->FileName, "");
    EXPECT_TRUE(messages.messages.empty());
    // Only the profile store writes at a first start: its two built-in profiles.
    EXPECT_FALSE(platform::IniFile(settingsFile).SectionExists("Settings"));
}

TEST_F(WindowStartupTest, StoredSettingsAreAppliedAtStart) {
    // Port is read as hexadecimal without a prefix. SendAll=2 shows that a value other than 1 also
    // ticks the box, and BeepCount=-2 that a negative count is taken as it stands.
    WriteBytes(settingsFile,
               "[Settings]\r\nPort=3BC\r\nBrake=40000\r\nSendAll=2\r\nBeepCount=-2\r\n");
    Make();
    EXPECT_EQ(form->PortBox->currentText(), "3BC");
    EXPECT_EQ(form->I2C->PortAdr(), 0x3BC);
    EXPECT_EQ(form->BrakeBox->currentText(), "40000");
    EXPECT_TRUE(form->SendAllCB->isChecked());
    EXPECT_EQ(form->I2C->BeepCount(), -2);
    // Nothing answers at 3BC on the bench, so the outputs read FF.
    EXPECT_EQ(form->BaseAdr0Edit->text(), "FF");
}

// A clocked timing is stored by its label, not as a delay count. The driver, the box and the file
// are checked separately, since the box could show the label while the driver still ran on a
// delay.
TEST_F(WindowStartupTest, AStoredClockedTimingIsTheDriversFromTheStart) {
    WriteBytes(settingsFile, "[Settings]\r\nBrake=400 kHz\r\n");
    Make();
    EXPECT_EQ(form->I2C->Speed(), bus::BusSpeed::Fast);
    EXPECT_EQ(form->BrakeBox->currentText(), "400 kHz");
    EXPECT_EQ(Stored("Brake"), "400 kHz");
}

// An unusable Brake is passed over without a message, unlike an unusable Port. The fallback is not
// written back, so the user's text stays in the file.
TEST_F(WindowStartupTest, AStoredWordAsBrakeFallsBackToTheCalibratedDelayAndStays) {
    WriteBytes(settingsFile, "[Settings]\r\nBrake=fast\r\n");
    Make();
    EXPECT_TRUE(form->BrakeBox->currentText().startsWith("Auto: "));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(Stored("Brake"), "fast");
}

TEST_F(WindowStartupTest, SettingsAreWrittenWhenTheyChangeAndSendAllWhenTheWindowGoes) {
    Make();
    Enter(form->PortBox, "378");
    EXPECT_EQ(Stored("Port"), "378");
    // Entering a port stores that key alone; Brake stays absent until it is changed itself.
    EXPECT_EQ(Stored("Brake"), "<absent>");
    Enter(form->BrakeBox, "500");
    EXPECT_EQ(Stored("Brake"), "500");
    form->SendAllCB->setChecked(true);
    EXPECT_EQ(Stored("SendAll"), "<absent>");
    // Destroying the window is what writes SendAll, so the file may be read for it only after
    // this.
    form.reset();
    EXPECT_EQ(Stored("SendAll"), "1");
    EXPECT_EQ(Stored("Port"), "378");
}

TEST_F(WindowStartupTest, AReadOnlySettingsFileIsReportedByName) {
    // A stored profile, so that the start itself has nothing to write.
    const std::string stored = "[Settings]\r\nPort=LPT1\r\n[Profiles]\r\nCount=1\r\n";
    WriteBytes(settingsFile, stored);
    // The refusal rests on the file's mode bits. A process with superuser rights passes over them,
    // so the test needs an ordinary user to see the message.
    ASSERT_EQ(::chmod(settingsFile.c_str(), 0444), 0);
    Make();
    Enter(form->PortBox, "378");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find(settingsFile.string()), std::string::npos)
        << messages.messages[0].text;
    EXPECT_EQ(messages.messages[0].caption, "Kestrin");
    // The failed write must leave the old contents whole, neither emptied nor half written.
    EXPECT_EQ(ReadBytes(settingsFile), stored);
    ::chmod(settingsFile.c_str(), 0644);
}

// The conversion error cuts the start short at Port, so SendAll=1 and BeepCount=3 from the same
// file never take effect. The splash must still be closed and its button enabled, or the About box
// would be unusable later.
TEST_F(WindowStartupTest, AStoredPortThatIsNoNumberSkipsTheRestOfTheStart) {
    WriteBytes(settingsFile, "[Settings]\r\nPort=zz\r\nSendAll=1\r\nBeepCount=3\r\n");
    Make();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"'$0zz' is not a valid integer value"});
    EXPECT_FALSE(form->SendAllCB->isChecked());
    EXPECT_EQ(form->I2C->BeepCount(), 0);
    EXPECT_FALSE(form->AboutBox->isVisible());
    EXPECT_TRUE(form->AboutBox->Button1->isEnabled());
}

TEST_F(WindowStartupTest, TheSplashShowsDuringStartUpWithItsOkButtonOff) {
    // The clock is read while the driver calibrates, in the middle of the start-up.
    class WatchingTicks final : public platform::TickCounter {
      public:
        // Each flag is combined with its earlier value, so a single bad reading during the
        // start-up makes it false for good.
        std::uint32_t NowMs() override {
            if (auto* box = FindAboutBox()) {
                seen = true;
                visible = visible && box->isVisible();
                okOff = okOff && !box->Button1->isEnabled();
                // The labels still hold their placeholder texts at this point; the real version
                // and date are seen only when the About command opens the box.
                placeholders = placeholders && box->Version->text() == "Version" &&
                               box->LastModified->text() == "LastModified";
            }
            // Every reading moves the clock on by 400 ms, so the calibration sees time pass
            // without any real waiting.
            return now += 400;
        }
        // The last three begin as true and would pass if no box was ever found; "seen" rules that
        // out.
        bool seen = false, visible = true, okOff = true, placeholders = true;
        std::uint32_t now = 0;
    };
    auto ticks = std::make_unique<WatchingTicks>();
    // Taken before the counter is moved into the setup, as the unique_ptr is empty afterwards. The
    // pointer is good only while the window that receives the counter lives.
    WatchingTicks* watch = ticks.get();
    console::TForm1Setup setup;
    setup.port = std::make_unique<sim::Bench>();
    setup.ticks = std::move(ticks);
    setup.beeper = std::make_unique<platform::Beeper>();
    setup.messages = &messages;
    setup.settingsFile = settingsFile;
    // The whole start-up runs inside this constructor, so the counter has made its observations by
    // the time it returns.
    console::TForm1 window(std::move(setup));
    EXPECT_TRUE(watch->seen);
    EXPECT_TRUE(watch->visible);
    EXPECT_TRUE(watch->okOff);
    EXPECT_TRUE(watch->placeholders);
    EXPECT_FALSE(window.AboutBox->isVisible());
    EXPECT_TRUE(window.AboutBox->Button1->isEnabled());
}

TEST_F(WindowStartupTest, AMissingArgumentFileIsReportedOnceTheSplashHasClosed) {
    // Wraps the fixture's message fake to note whether the splash was visible at the moment a
    // message came up. Everything is passed on, so the fixture's records can be checked as usual.
    class SplashWatchingMessages final : public platform::MessageService {
      public:
        explicit SplashWatchingMessages(FakeMessageService& inner) : inner_(inner) {}
        void ShowMessage(const std::string& text, const std::string& caption) override {
            const about::TAboutBox* box = FindAboutBox();
            splashVisible = box && box->isVisible();
            inner_.ShowMessage(text, caption);
        }
        bool Confirm(const std::string& t, const std::string& c) override {
            return inner_.Confirm(t, c);
        }
        std::optional<std::string> GetOpenFileName(const platform::FileDialogOptions& o) override {
            return inner_.GetOpenFileName(o);
        }
        std::optional<std::string> GetSaveFileName(const platform::FileDialogOptions& o) override {
            return inner_.GetSaveFileName(o);
        }
        // Starts as true, so the check for false can succeed only if a message was really shown
        // with the splash gone.
        bool splashVisible = true;

      private:
        // Held by reference, so the wrapped service must outlive this object. The fixture's member
        // does, as this object is local to the test body.
        FakeMessageService& inner_;
    } watching(messages);

    WriteBytes(settingsFile, "[Settings]\r\nBeepCount=3\r\n");
    const std::filesystem::path missing = Path("missing.iic");
    console::TForm1Setup setup;
    setup.port = std::make_unique<sim::Bench>();
    setup.ticks = std::make_unique<SteppingTicks>(400);
    setup.beeper = std::make_unique<platform::Beeper>();
    setup.messages = &watching;
    setup.settingsFile = settingsFile;
    setup.commandFile = missing.string();
    console::TForm1 window(std::move(setup));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find(missing.string()), std::string::npos)
        << messages.messages[0].text;
    EXPECT_FALSE(watching.splashVisible);
    // The file stores 3, yet the count is still 0: the missing command file ends the start before
    // BeepCount is applied.
    EXPECT_EQ(window.I2C->BeepCount(), 0);
    EXPECT_EQ(window.windowTitle(), "Kestrin");
}

// Unlike a file opened from the menu, one given as an argument sets neither FileName nor the
// caption. The break after "; two" adds no third line to the memo.
TEST_F(WindowStartupTest, TheArgumentFileFillsTheCommandMemo) {
    const auto file = Path("start.iic");
    WriteBytes(file, "s A0 p\r\n; two\r\n");
    Make(file.string());
    EXPECT_EQ(console::MemoLines(form->SendMemo->toPlainText()), (QStringList{"s A0 p", "; two"}));
    EXPECT_EQ(form->FileName, "");
    EXPECT_EQ(form->windowTitle(), "Kestrin");
}

TEST_F(WindowStartupTest, CommandFilesComeBackByteForByte) {
    // Holds what a careless round trip would lose: an empty line, a comment, blanks at both ends
    // of a line and CR LF breaks.
    const std::string bytes = "s A0 00 s A1 x x p\r\n\r\n; a comment\r\n  s 90 x p  \r\n";
    const auto source = Path("in.iic");
    const auto copy = Path("out.iic");
    WriteBytes(source, bytes);
    Make();
    // The answers are used up in order, the first by the open dialog and the second by the save
    // dialog.
    messages.fileAnswers = {source.string(), copy.string()};
    form->Loadsendfile1->trigger();
    EXPECT_EQ(form->FileName.toStdString(), source.string());
    EXPECT_EQ(form->windowTitle().toStdString(), "Kestrin - " + source.string());
    form->Savesendfile1->trigger();
    EXPECT_EQ(ReadBytes(copy), bytes);
    EXPECT_EQ(form->windowTitle().toStdString(), "Kestrin - " + copy.string());

    ASSERT_EQ(messages.openDialogs.size(), 1u);
    ASSERT_EQ(messages.saveDialogs.size(), 1u);
    EXPECT_EQ(messages.openDialogs[0].filter, "I2C files [*.iic]|*.iic|All files [*.*]|*.*");
    EXPECT_EQ(messages.openDialogs[0].defaultExtension, "iic");
    EXPECT_EQ(messages.openDialogs[0].fileName, "");
    EXPECT_EQ(messages.saveDialogs[0].fileName, source.string()); // preset with FileName
}

// One file to load, with the memo lines and the status text expected from it. An empty list of
// lines means that the memo must end up empty.
struct LoadCase {
    const char* name;
    const char* bytes;
    // Given apart from the bytes because one case has a NUL in the middle, where a length found by
    // searching for the end would stop too early.
    std::size_t size;
    std::vector<const char*> lines;
    const char* status = "I2C ok."; ///< what the status label says after the load
};

// Prints the size and not the bytes, which may hold NUL or other control characters.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name << ": " << c.size << " bytes";
}

class WindowLoadTest : public WindowFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(WindowLoadTest, LoadsLineByLine) {
    const auto& c = GetParam();
    const auto file = Path("cmd.iic");
    WriteBytes(file, std::string(c.bytes, c.size));
    Make();
    // Text that must be gone after each load. In the Empty case this is what shows that loading an
    // empty file clears the memo.
    form->SendMemo->setPlainText("old text");
    messages.fileAnswers = {file.string()};
    form->Loadsendfile1->trigger();
    QStringList expected;
    for (const char* line : c.lines)
        expected << line;
    EXPECT_EQ(console::MemoLines(form->SendMemo->toPlainText()), expected);
    EXPECT_EQ(form->Label1->text().toStdString(), c.status);
}

// Fills two fields at once: the literal and its length without the closing NUL, so "ab" gives 3 -
// 1 = 2. It needs a literal, since sizeof on a pointer would give the pointer's size.
#define BYTES(text) text, sizeof(text) - 1
// In CtrlZEnds the literal is split after \x1A because a hex escape takes in every hex digit that
// follows, and the "0" would become part of it. CtrlZLast keeps the normal status, as nothing
// after its Ctrl-Z is lost.
INSTANTIATE_TEST_SUITE_P(
    Files, WindowLoadTest,
    ::testing::Values(LoadCase{"LfOnly", BYTES("s A0 p\ns 90 p\n"), {"s A0 p", "s 90 p"}},
                      LoadCase{"CrOnly", BYTES("s A0 p\rs 90 p\r"), {"s A0 p", "s 90 p"}},
                      LoadCase{"NoFinalBreak", BYTES("s A0 p\r\ns 90 p"), {"s A0 p", "s 90 p"}},
                      LoadCase{"CtrlZEnds",
                               BYTES("s A0 p\r\ns 9\x1A"
                                     "0 p\r\n"),
                               {"s A0 p", "s 9"},
                               "The text ends in line 2 at a Ctrl-Z (0x1A), and what follows was "
                               "not loaded"},
                      LoadCase{"CtrlZLast", BYTES("s A0 p\r\n\x1A"), {"s A0 p"}},
                      LoadCase{"NulEnds",
                               BYTES("s A0 p\r\n\0s 90 p\r\n"),
                               {"s A0 p"},
                               "The text ends in line 2 at a NUL (0x00), and what follows was "
                               "not loaded"},
                      LoadCase{"Empty", BYTES(""), {}}),
    [](const auto& info) { return std::string(info.param.name); });
#undef BYTES

TEST_F(WindowStartupTest, ALongLineKeepsItsFirst255Characters) {
    const auto file = Path("long.iic");
    // Of the 300 characters 255 stay and 45 are dropped. They are no blanks, so the status speaks
    // of lost commands. The "x" checks that the dropped rest does not spill into the next line.
    WriteBytes(file, std::string(300, 'A') + "\r\nx\r\n");
    Make();
    messages.fileAnswers = {file.string()};
    form->Loadsendfile1->trigger();
    EXPECT_EQ(console::MemoLines(form->SendMemo->toPlainText()),
              (QStringList{QString(255, 'A'), "x"}));
    // Said once, at the load; the memo's line now runs as it stands.
    EXPECT_EQ(form->Label1->text(),
              "Line 1 was cut at 255 characters, losing commands after the cut");
}

TEST_F(WindowStartupTest, AReceiveFileKeepsTheBlankAtTheEndOfEachResultLine) {
    Make();
    SetCommands("s A0 00 s A1 x p\ns 90 p\n");
    form->SendAllCB->setChecked(true);
    Click(form->SendBtn);
    // The scan adds its "Dev:" lines below the two results, so the saved file shows both kinds of
    // output in the order in which they appeared.
    Click(form->I2CListBtn);
    const auto file = Path("received.iic");
    messages.fileAnswers = {file.string()};
    form->Savereceivefile1->trigger();
    EXPECT_EQ(ReadBytes(file),
              "sA0+ 00+ sA1+ rFF-p \r\ns90+p \r\nDev: 40\r\nDev: 90\r\nDev: A0\r\nDev: AE\r\n");
    ASSERT_EQ(messages.saveDialogs.size(), 1u);
    EXPECT_EQ(messages.saveDialogs[0].fileName, ""); // offers what the dialog showed last
    // Saving received text leaves the command file's name and the caption alone, unlike saving the
    // commands.
    EXPECT_EQ(form->FileName, "");
    EXPECT_EQ(form->windowTitle(), "Kestrin");
}

// The caption takes the new name even though the load fails, while the commands already in the
// memo stay.
TEST_F(WindowStartupTest, AFailedLoadNamesTheFileInTheCaptionAndReportsIt) {
    Make();
    form->SendMemo->setPlainText("kept");
    const auto missing = Path("gone.iic");
    messages.fileAnswers = {missing.string()};
    form->Loadsendfile1->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find(missing.string()), std::string::npos);
    EXPECT_EQ(form->windowTitle().toStdString(), "Kestrin - " + missing.string());
    EXPECT_EQ(form->SendMemo->toPlainText(), "kept");
}

TEST_F(WindowStartupTest, AFailedSaveIsReportedAndLeavesTheNameAndCaption) {
    Make();
    SetCommands("s A0 p\n");
    // The parent folder does not exist, so creating the file fails whatever rights the user has.
    const auto nowhere = Path("no such folder") / "cmd.iic";
    messages.fileAnswers = {nowhere.string()};
    form->Savesendfile1->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find(nowhere.string()), std::string::npos)
        << messages.messages[0].text;
    EXPECT_EQ(form->FileName, "");
    EXPECT_EQ(form->windowTitle(), "Kestrin");
}

// No file answer is queued, so each of the three dialogs comes back without a name, as after
// Cancel. Each command must then stop before it touches the memo, the caption or a file.
TEST_F(WindowStartupTest, CancelledDialogsChangeNothing) {
    Make();
    form->SendMemo->setPlainText("kept");
    form->Loadsendfile1->trigger();
    form->Savesendfile1->trigger();
    form->Savereceivefile1->trigger();
    EXPECT_EQ(form->SendMemo->toPlainText(), "kept");
    EXPECT_EQ(form->windowTitle(), "Kestrin");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(WindowStartupTest, TheAboutCommandShowsTheVersionAndDate) {
    Make();
    // Opened twice to show that closing the box leaves it fit to be shown again with the same
    // texts.
    for (int time = 0; time < 2; ++time) {
        bool shownModal = false;
        // Must be queued before the trigger, which does not return until the box is closed. The
        // timer then fires inside the box's own event loop, and its Escape lets the trigger
        // return.
        QTimer::singleShot(0, form.get(), [&] {
            shownModal = form->AboutBox->isVisible() && form->AboutBox->isModal();
            QTest::keyClick(form->AboutBox, Qt::Key_Escape);
        });
        form->About1->trigger();
        EXPECT_TRUE(shownModal);
        EXPECT_FALSE(form->AboutBox->isVisible());
        EXPECT_EQ(form->AboutBox->Version->text(), "V1.1.17");
        EXPECT_EQ(form->AboutBox->LastModified->text(), "05.09.96  00:58:12");
    }
}

TEST_F(WindowStartupTest, TheStatusHintEndsInTheVersionAndTheStatusBarNamesTheBench) {
    Make();
    EXPECT_TRUE(form->Label1->toolTip().endsWith("Version V1.1.17"))
        << form->Label1->toolTip().toStdString();
    // Stops the test here if there is no label, since the next line reads through the pointer.
    ASSERT_NE(form->BackendLabel, nullptr);
    const QString line = form->BackendLabel->FullText();
    EXPECT_EQ(form->BackendLabel->toolTip(), line);
    EXPECT_TRUE(line.startsWith("simulated bench")) << line.toStdString();
    for (const char* device : {"24C02 at A0", "24C256 at AE", "PCF8574 at 40", "LM75 at 90"}) {
        EXPECT_TRUE(line.contains(device)) << line.toStdString();
    }
}

TEST_F(WindowStartupTest, ATooLongStatusLineIsCutAtTheEndAndKeptWholeInItsHint) {
    Make();
    // 17 characters and 20 times 13 make 277, far more than the status bar has room for.
    const QString whole = QString("simulated bench: ") + QString("24C02 at A0, ").repeated(20);
    form->BackendLabel->SetFullText(whole);
    const QString shown = form->BackendLabel->text();
    // 0x2026 is the single ellipsis character. Taking off that one character must leave an exact
    // beginning of the full text, so nothing is dropped from the middle.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_LE(form->BackendLabel->fontMetrics().horizontalAdvance(shown),
              form->BackendLabel->contentsRect().width());
    EXPECT_EQ(form->BackendLabel->toolTip(), whole);
}

TEST_F(WindowStartupTest, TheWindowKeepsItsLayout) {
    Make();
    EXPECT_EQ(form->size(), QSize(802, 578));
    EXPECT_EQ(form->ReceiveMemo->height(), 186);
    EXPECT_EQ(form->Label1->font().pixelSize(), 19);
    EXPECT_TRUE(form->Label1->font().bold());
    // The strip's controls sit below the command memo and above the receive memo.
    const int memoBottom =
        form->SendMemo->mapTo(form.get(), QPoint(0, form->SendMemo->height())).y();
    // All positions are mapped into the window's coordinates, because the controls may have
    // different parents and their own positions could not be compared.
    const int receiveTop = form->ReceiveMemo->mapTo(form.get(), QPoint(0, 0)).y();
    // The list's type is spelled out because the pointers are of different widget classes, and no
    // common type could be deduced from them.
    for (QWidget* control : std::initializer_list<QWidget*>{
             form->SendBtn, form->SendRepeatBtn, form->I2CListBtn, form->I2CCancelBtn,
             form->SendAllCB, form->SetBtn, form->BaseAdr0Edit, form->BaseAdr2Edit, form->PortBox,
             form->BrakeBox}) {
        const QRect place(control->mapTo(form.get(), QPoint(0, 0)), control->size());
        // memoBottom is the memo's top plus its height, the first row below it, so a control may
        // start exactly there. QRect's bottom() is the last row inside the control, one less than
        // top plus height.
        EXPECT_GE(place.top(), memoBottom) << control->objectName().toStdString();
        EXPECT_LE(place.bottom(), receiveTop) << control->objectName().toStdString();
    }
    // Left to right, one above the other, as the strip arranges them.
    auto x = [&](QWidget* w) { return w->mapTo(form.get(), QPoint(0, 0)).x(); };
    // Compares top edges, so the two checks that use it say only which control starts higher, not
    // that they do not overlap.
    auto y = [&](QWidget* w) { return w->mapTo(form.get(), QPoint(0, 0)).y(); };
    EXPECT_LT(y(form->SendBtn), y(form->SendRepeatBtn));
    EXPECT_LT(x(form->SendBtn), x(form->I2CListBtn));
    EXPECT_LT(x(form->I2CListBtn), x(form->SpinButton1));
    EXPECT_LT(x(form->SpinButton1), x(form->SendAllCB));
    EXPECT_LT(x(form->SendAllCB), x(form->SetBtn));
    EXPECT_LT(x(form->SetBtn), x(form->BaseAdr0Edit));
    EXPECT_LT(x(form->BaseAdr0Edit), x(form->PortBox));
    EXPECT_LT(y(form->PortBox), y(form->BrakeBox));
}

} // namespace
} // namespace kestrin::testing
