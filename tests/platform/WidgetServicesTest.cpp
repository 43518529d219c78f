// The widget side of the platform layer: filters, the error handler, the hourglass, the pump.
#include "platform/WidgetServices.h"
#include "platform/Conversion.h"
#include "platform/TopLevelErrorHandler.h"
#include "platform/WaitCursor.h"
#include "platform/WidgetMessageService.h"
#include "tests/support/FakeMessageService.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMetaObject>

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

class FileFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FileFilterTest, BecomesQtForm) {
    EXPECT_EQ(ToQtFileFilter(GetParam().filter).toStdString(), GetParam().qt) << GetParam().filter;
}

// The input alternates names and patterns between bars. Each pair becomes one entry, entries are
// joined by ";;", a semicolon between patterns becomes a blank, and "*.*" becomes "*" so that
// names without a dot match too. A last name without a pattern is dropped.
INSTANTIATE_TEST_SUITE_P(
    Filters, FileFilterTest,
    ::testing::Values(FilterCase{"CommandFiles", "I2C files [*.iic]|*.iic|All files [*.*]|*.*",
                                 "I2C files [*.iic] (*.iic);;All files [*.*] (*)"},
                      FilterCase{"SeveralPatterns", "Images|*.bin;*.img", "Images (*.bin *.img)"},
                      FilterCase{"DanglingName", "Images|*.bin|Odd", "Images (*.bin)"},
                      FilterCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

class TopLevelErrorHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The application name is shared by the whole process, so it is put back for the tests
        // that follow.
        savedName_ = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName("Kestrin");
    }
    void TearDown() override { QCoreApplication::setApplicationName(savedName_); }

    // Declared ahead of the handler, which is built on it: members are made in this order and
    // destroyed in reverse.
    testing::FakeMessageService messages;
    TopLevelErrorHandler handler{messages};

  private:
    QString savedName_;
};

TEST_F(TopLevelErrorHandlerTest, ShowsTheErrorWithTheApplicationTitleAndGoesOn) {
    // False tells the caller that the step was cut short by an error, which has already been
    // shown.
    const bool finished = handler.Run([] { HexTextToInt("G1"); });
    EXPECT_FALSE(finished);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "'$0G1' is not a valid integer value");
    EXPECT_EQ(messages.messages[0].caption, "Kestrin");

    // The same handler goes on working after an error, and a step that ends normally shows no box.
    EXPECT_TRUE(handler.Run([] {}));
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(TopLevelErrorHandlerTest, AnErrorWithoutTextStillGetsAMessage) {
    // An int is no std::exception and carries no text, so it takes a handler for any type to catch
    // it and words of its own to report it.
    handler.Run([] { throw 42; });
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_FALSE(messages.messages[0].text.empty());
}

TEST_F(TopLevelErrorHandlerTest, AFailingMessageBoxDoesNotEscape) {
    class ThrowingMessages final : public MessageService {
      public:
        void ShowMessage(const std::string&, const std::string&) override {
            // Stands for a box that cannot be shown: the second error arises while the first is
            // being reported, and must not leave Run either.
            throw std::runtime_error("no display");
        }
        bool Confirm(const std::string&, const std::string&) override { return false; }
        std::optional<std::string> GetOpenFileName(const FileDialogOptions&) override { return {}; }
        std::optional<std::string> GetSaveFileName(const FileDialogOptions&) override { return {}; }
    } throwing;
    TopLevelErrorHandler quiet(throwing);
    EXPECT_NO_THROW(quiet.Run([] { throw std::runtime_error("first"); }));
}

TEST(WaitCursorTest, IsRestoredWhenTheStepFails) {
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        // Lives inside the try block, so unwinding destroys it before the handler runs, and the
        // check after the block sees the cursor restored.
        WaitCursor hourglass;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("calibration failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(EventLoopPumpTest, ServesWhatIsPending) {
    QObject target;
    bool served = false;
    QMetaObject::invokeMethod(
        &target, [&] { served = true; }, Qt::QueuedConnection);
    // A queued call only posts an event. Still false here, it shows that the pump below did the
    // work.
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
    LabelStatusLabel status(label.get());
    EXPECT_EQ(status.Caption(), "I2C ok.");
    status.SetCaption("I2C Error: SDA low ");
    EXPECT_EQ(label->text().toStdString(), "I2C Error: SDA low ");
    // The label goes first, as when its window closes. After that a new caption must be ignored
    // and reading gives empty text, not a use of the deleted label.
    label.reset();
    EXPECT_NO_THROW(status.SetCaption("I2C ok."));
    EXPECT_EQ(status.Caption(), "");
}

} // namespace
} // namespace kestrin::platform
