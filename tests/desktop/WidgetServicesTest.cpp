// The widget side of the platform layer: filters, the error handler, the hourglass, the pump.
#include "desktop/WidgetServices.h"
#include "desktop/TopLevelErrorHandler.h"
#include "desktop/WaitCursor.h"
#include "desktop/WidgetMessageService.h"
#include "platform/Conversion.h"
#include "platform/EventLoopPump.h"
#include "tests/support/FakeMessageService.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace kestrin::platform {
namespace {

struct FilterCase {
    const char* name;
    const char* filter;
    const char* qt;
};

// GoogleTest finds this by argument lookup and prints the case by name and filter instead of
// dumping its raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name << ": '" << c.filter << "'";
}

class FileFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FileFilterTest, BecomesQtForm) {
    EXPECT_EQ(ToQtFileFilter(GetParam().filter).toStdString(), GetParam().qt) << GetParam().filter;
}

// The input alternates names and patterns between bars. A pair becomes "name (patterns)", pairs
// are joined by ";;", a semicolon between patterns becomes a space, and "*.*" becomes "*", so
// names without a dot match too. A last name with no pattern, such as "Odd", is dropped, and an
// empty filter stays empty.
INSTANTIATE_TEST_SUITE_P(
    Filters, FileFilterTest,
    ::testing::Values(FilterCase{"CommandFiles", "I2C files [*.iic]|*.iic|All files [*.*]|*.*",
                                 "I2C files [*.iic] (*.iic);;All files [*.*] (*)"},
                      FilterCase{"SeveralPatterns", "Images|*.bin;*.img", "Images (*.bin *.img)"},
                      FilterCase{"DanglingName", "Images|*.bin|Odd", "Images (*.bin)"},
                      FilterCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The boxes and dialogs are answered from inside their own modal loop, as a user would.
template <class Dialog, class Answer> void AnswerNextDialog(Answer answer) {
    // Call this right before the service call: the zero timer cannot fire until an event loop
    // runs, and the next one is the dialog's. The answer is copied into the timer, but its own
    // captures may be references, since the test's locals outlive the blocking call. It has to
    // close the dialog, or that call does not return. One call answers one dialog.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

TEST(WidgetMessageServiceTest, AMessageHasItsCaptionTextOkAndNoIcon) {
    WidgetMessageService service;
    QString title, text;
    // Starts as an icon the box must not have, so the check below passes only if the real icon was
    // read.
    QMessageBox::Icon icon = QMessageBox::Critical;
    QMessageBox::StandardButtons buttons;
    AnswerNextDialog<QMessageBox>([&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        icon = box.icon();
        buttons = box.standardButtons();
        // The click ends the modal loop, so whatever the test wants to know about the box has to
        // be copied out before it.
        box.button(QMessageBox::Ok)->click();
    });
    service.ShowMessage("Syntaxerror", "Syntax?");
    EXPECT_EQ(title, "Syntax?");
    EXPECT_EQ(text, "Syntaxerror");
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

TEST(WidgetMessageServiceTest, AConfirmationIsYesOrNo) {
    WidgetMessageService service;
    for (const bool yes : {true, false}) {
        AnswerNextDialog<QMessageBox>([yes](QMessageBox& box) {
            EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
            box.button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        EXPECT_EQ(service.Confirm("Really?", "Delete Profile"), yes);
    }
}

TEST(WidgetMessageServiceTest, AQuestionOfThreeAnswersYesNoOrCancel) {
    WidgetMessageService service;
    const std::pair<QMessageBox::StandardButton, Answer> answers[] = {
        {QMessageBox::Yes, Answer::Yes},
        {QMessageBox::No, Answer::No},
        {QMessageBox::Cancel, Answer::Cancel}};
    for (const auto& [button, answer] : answers) {
        AnswerNextDialog<QMessageBox>([button](QMessageBox& box) {
            EXPECT_EQ(box.standardButtons(),
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            // Enter takes the default button and Esc the escape button, so Esc must mean Cancel
            // and not No.
            EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Yes));
            EXPECT_EQ(box.escapeButton(), box.button(QMessageBox::Cancel));
            box.button(button)->click();
        });
        EXPECT_EQ(service.AskYesNoCancel("Save it?", "Kestrin"), answer);
    }
}

TEST(WidgetMessageServiceTest, AServiceWithoutAThreeWayBoxAsksYesOrNo) {
    testing::FakeMessageService fake;
    MessageService& plain = fake;
    // The fallback is built on Confirm: true becomes Yes and false becomes No, so Cancel never
    // comes out of these two calls. The two recorded confirmations show that each question was
    // asked once.
    fake.confirmAnswers = {true, false};
    // The fake answers three ways itself; the base's fallback is what other services get.
    EXPECT_EQ(plain.MessageService::AskYesNoCancel("Save it?", "Kestrin"), Answer::Yes);
    EXPECT_EQ(plain.MessageService::AskYesNoCancel("Save it?", "Kestrin"), Answer::No);
    EXPECT_EQ(fake.confirmations.size(), 2u);
}

// A box as narrow as its text would show a few letters of its caption in the title bar.
TEST(WidgetMessageServiceTest, EveryBoxIsWideEnoughForItsCaption) {
    WidgetMessageService service;
    for (const char* caption : {"Syntax?", "Hex Dump for IIC-EEPROMs", "Delete Profile"}) {
        int width = 0;
        AnswerNextDialog<QMessageBox>([&width](QMessageBox& box) {
            // The width is read while the box is on screen, after its layout is done.
            width = box.width();
            box.button(QMessageBox::Ok)->click();
        });
        service.ShowMessage("Syntaxerror", caption);
        EXPECT_GE(width, CaptionRoom(caption)) << caption;
        AnswerNextDialog<QMessageBox>([&width](QMessageBox& box) {
            width = box.width();
            box.button(QMessageBox::No)->click();
        });
        service.Confirm("Really?", caption);
        EXPECT_GE(width, CaptionRoom(caption)) << caption;
    }
}

TEST(WidgetMessageServiceTest, TheSaveDialogAddsTheDefaultExtensionAndOffersItNextTime) {
    QTemporaryDir dir;
    WidgetMessageService service;
    const FileDialogOptions options{"I2C files [*.iic]|*.iic|All files [*.*]|*.*", "iic",
                                    (dir.path() + "/LOG").toStdString()};
    QStringList filters;
    AnswerNextDialog<QFileDialog>([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        // QFileDialog makes accept() protected while QDialog has it public. The call is still
        // virtual, so the file dialog's own accept runs. The preset "LOG" has no extension, which
        // lets "iic" be added to give "LOG.iic".
        static_cast<QDialog&>(dialog).accept(); // the OK button
    });
    const auto chosen = service.GetSaveFileName(options);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, (dir.path() + "/LOG.iic").toStdString());
    EXPECT_EQ(filters, (QStringList{"I2C files [*.iic] (*.iic)", "All files [*.*] (*)"}));

    // Without a preset name the dialog offers the one it showed last.
    QStringList offered;
    AnswerNextDialog<QFileDialog>([&](QFileDialog& dialog) {
        offered = dialog.selectedFiles();
        dialog.reject();
    });
    // The empty file name makes the service fall back on its remembered choice. The rejected
    // dialog must come back as no value, not as an empty name.
    EXPECT_FALSE(service.GetSaveFileName({options.filter, "iic", ""}).has_value());
    EXPECT_EQ(offered, QStringList{dir.path() + "/LOG.iic"});
}

TEST(WidgetMessageServiceTest, EachDialogOffersOnlyWhatItChoseItself) {
    QTemporaryDir dir;
    WidgetMessageService service;
    const std::string filter = "I2C files [*.iic]|*.iic|All files [*.*]|*.*";
    // Opens the save dialog, notes which file it preselects and cancels, so looking does not
    // choose anything new.
    const auto offeredBy = [&](FileDialogOptions options) {
        QStringList offered;
        AnswerNextDialog<QFileDialog>([&](QFileDialog& dialog) {
            offered = dialog.selectedFiles();
            dialog.reject();
        });
        service.GetSaveFileName(options);
        return offered;
    };
    FileDialogOptions trace{"VCD traces [*.vcd]|*.vcd|All files [*.*]|*.*", "vcd",
                            (dir.path() + "/run").toStdString(), "Save trace"};
    AnswerNextDialog<QFileDialog>(
        [](QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); });
    ASSERT_EQ(service.GetSaveFileName(trace), (dir.path() + "/run.vcd").toStdString());

    // Save command file never offers the trace just written, one click from replacing it.
    FileDialogOptions commands{filter, "iic", ""};
    commands.purpose = "Save command file";
    EXPECT_FALSE(offeredBy(commands).contains(dir.path() + "/run.vcd"));
    // The trace's own dialog still does, by its title.
    trace.fileName.clear();
    // With the preset name cleared, the offered file can only come from what the service
    // remembered for this dialog.
    EXPECT_EQ(offeredBy(trace), QStringList{dir.path() + "/run.vcd"});
    // Two dialogs with the same filter and no title, told apart by their purpose.
    FileDialogOptions receive{filter, "iic", (dir.path() + "/got").toStdString()};
    receive.purpose = "Save receive file";
    AnswerNextDialog<QFileDialog>(
        [](QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); });
    ASSERT_TRUE(service.GetSaveFileName(receive).has_value());
    EXPECT_FALSE(offeredBy(commands).contains(dir.path() + "/got.iic"));
    receive.fileName.clear();
    EXPECT_EQ(offeredBy(receive), QStringList{dir.path() + "/got.iic"});
}

TEST(WidgetMessageServiceTest, FilterNamesThatShowTheirPatternsAreNotDoubled) {
    // True only when all names show their patterns: one bare name, like "Pictures" below, is
    // enough for false, and so is an empty filter.
    EXPECT_TRUE(FilterNamesShowPatterns("VCD traces [*.vcd]|*.vcd|All files [*.*]|*.*"));
    EXPECT_TRUE(FilterNamesShowPatterns("Binary files [*.bin]|*.bin"));
    EXPECT_FALSE(FilterNamesShowPatterns("Pictures|*.png")) << "the patterns show nowhere else";
    EXPECT_FALSE(FilterNamesShowPatterns("VCD traces [*.vcd]|*.vcd|Pictures|*.png"));
    EXPECT_FALSE(FilterNamesShowPatterns(""));

    WidgetMessageService service;
    for (const auto& [filter, hidden] :
         {std::pair{"VCD traces [*.vcd]|*.vcd|All files [*.*]|*.*", true},
          std::pair{"Pictures|*.png", false}}) {
        // Starts at the opposite of the expected value, so an answer that never ran fails the
        // check.
        bool hides = !hidden;
        AnswerNextDialog<QFileDialog>([&](QFileDialog& dialog) {
            hides = dialog.testOption(QFileDialog::HideNameFilterDetails);
            dialog.reject();
        });
        service.GetOpenFileName({filter, "", ""});
        EXPECT_EQ(hides, hidden) << filter;
    }
}

class TopLevelErrorHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedName_ = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName("Kestrin");
    }
    void TearDown() override { QCoreApplication::setApplicationName(savedName_); }

    testing::FakeMessageService messages;
    // Must stay declared after messages, which has to be constructed before it is passed in here.
    TopLevelErrorHandler handler{messages};

  private:
    QString savedName_;
};

TEST_F(TopLevelErrorHandlerTest, ShowsTheErrorWithTheApplicationTitleAndGoesOn) {
    // "G" is no hex digit, so the conversion throws inside Run, which reports the text and returns
    // false. A step that ends normally returns true and adds no message, as the second Run shows.
    const bool finished = handler.Run([] { HexTextToInt("G1"); });
    EXPECT_FALSE(finished);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "'$0G1' is not a valid integer value");
    EXPECT_EQ(messages.messages[0].caption, "Kestrin");

    EXPECT_TRUE(handler.Run([] {}));
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(TopLevelErrorHandlerTest, AnErrorWithoutTextStillGetsAMessage) {
    // An int is not a std::exception and has no what() to show, so the handler needs a catch for
    // other types and a text of its own.
    handler.Run([] { throw 42; });
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_FALSE(messages.messages[0].text.empty());
}

TEST_F(TopLevelErrorHandlerTest, AFailingMessageBoxDoesNotEscape) {
    class ThrowingMessages final : public MessageService {
      public:
        void ShowMessage(const std::string&, const std::string&) override {
            throw std::runtime_error("no display");
        }
        bool Confirm(const std::string&, const std::string&) override { return false; }
        std::optional<std::string> GetOpenFileName(const FileDialogOptions&) override { return {}; }
        std::optional<std::string> GetSaveFileName(const FileDialogOptions&) override { return {}; }
    } throwing;
    TopLevelErrorHandler quiet(throwing);
    // Two failures in a row: the step throws, then the box meant to report it throws as well. The
    // second must also stay inside Run.
    EXPECT_NO_THROW(quiet.Run([] { throw std::runtime_error("first"); }));
}

TEST(WaitCursorTest, IsRestoredWhenTheStepFails) {
    // Override cursors form a stack for the whole application; one left over from elsewhere would
    // make the last check meaningless.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        WaitCursor hourglass;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Unwinding destroys the hourglass before the handler below is entered, so the cursor is
        // already back by then.
        throw std::runtime_error("calibration failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(EventLoopPumpTest, ServesWhatIsPending) {
    QObject target;
    bool served = false;
    // A queued call is only posted as an event, even on the same thread, so the flag stays false
    // until something processes events. The pump has to do that without a running main loop.
    QMetaObject::invokeMethod(
        &target, [&] { served = true; }, Qt::QueuedConnection);
    ASSERT_FALSE(served);
    EventLoopPump pump;
    pump.ProcessPendingMessages();
    EXPECT_TRUE(served);
}

TEST(SystemBeeperTest, CountsEveryBeep) {
    SystemBeeper beeper;
    beeper.Beep();
    beeper.Beep();
    EXPECT_EQ(beeper.Count(), 2);
}

TEST(LabelStatusLabelTest, WritesTheLabelAndOutlivesIt) {
    auto label = std::make_unique<QLabel>("I2C ok.");
    // The status label gets a bare pointer and does not own the widget; the unique_ptr here
    // deletes it.
    LabelStatusLabel status(label.get());
    EXPECT_EQ(status.Caption(), "I2C ok.");
    status.SetCaption("I2C Error: SDA low ");
    EXPECT_EQ(label->text().toStdString(), "I2C Error: SDA low ");
    // From here on the widget is gone: writing a caption must do nothing, and reading one must
    // give an empty text rather than the last caption.
    label.reset();
    EXPECT_NO_THROW(status.SetCaption("I2C ok."));
    EXPECT_EQ(status.Caption(), "");
}

} // namespace
} // namespace kestrin::platform
