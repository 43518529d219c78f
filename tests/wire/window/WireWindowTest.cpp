// The Wire window offscreen: it shows the newest run when it is shown, says what the run was,
// marks violations with their values on hover, zooms with keys, and saves the run as a trace.
#include "wire/window/WireWindow.h"
#include "support/FakeMessageService.h"
#include "wire/window/WireCanvas.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kestrin::wire {
namespace {

using platform::LineChange;

/// A start, then SCL low for only 2 us before it rises: a tLOW violation from 104 to 106 us.
wire::WireRecording ShortLow(const std::string& title) {
    wire::WireRecording r;
    r.title = title;
    r.changes = {
        {100000, false, true, true, false},
        {104000, false, false, false, true},
        {106000, false, true, false, true},
        {110000, false, false, false, true},
    };
    return r;
}

class WireWindowTest : public ::testing::Test {
  protected:
    testing::FakeMessageService messages;
    WireWindow window{messages};
};

TEST_F(WireWindowTest, ARunWhileHiddenIsDrawnWhenTheWindowIsShown) {
    EXPECT_EQ(window.windowTitle(), "Wire");
    EXPECT_FALSE(window.SaveButton()->isEnabled());
    window.ShowRecording(ShortLow("first"));
    window.ShowRecording(ShortLow("s A0 00 p"));
    EXPECT_TRUE(window.Canvas()->Model().Recording().Empty());
    window.show();
    EXPECT_EQ(window.Canvas()->Model().Recording().title, "s A0 00 p");
    EXPECT_TRUE(window.SaveButton()->isEnabled());
    const QString summary = window.Summary()->text();
    EXPECT_TRUE(summary.startsWith("\"s A0 00 p\" on the bench's bus: 10 us"))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains("1 timing violation")) << summary.toStdString();
    // While shown, each new run is drawn at once.
    window.ShowRecording(ShortLow("next"));
    EXPECT_EQ(window.Canvas()->Model().Recording().title, "next");
}

TEST_F(WireWindowTest, ARunInWhichNoLineMovedShowsTheLevelsThatHeld) {
    // A device holds SDA low: the bus check refuses the line and nothing moves on the wire.
    window.show();
    EXPECT_EQ(window.Summary()->text(), "No run yet.");
    wire::WireRecording held;
    held.title = "s A0 00 p";
    held.sda = false;
    window.ShowRecording(held);
    const QString summary = window.Summary()->text();
    EXPECT_EQ(summary.toStdString(),
              "\"s A0 00 p\" on the bench's bus: no line moved, SDA low and SCL high throughout");
    EXPECT_TRUE(window.SaveButton()->isEnabled());
    const auto steps = window.Canvas()->Model().Steps(true);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_FALSE(steps[0].level);
}

TEST_F(WireWindowTest, HoveringAViolationGivesItsNameAndValue) {
    window.resize(1000, 300);
    window.show();
    window.ShowRecording(ShortLow("t"));
    WireCanvas& canvas = *window.Canvas();
    const double x = canvas.Model().XOf(105000) + canvas.Gutter();
    // The violation's band covers the traces; find a height on the SDA trace.
    QString tip;
    for (int y = 0; y < canvas.height() && tip.isEmpty(); ++y) {
        const QString t = canvas.TipAt(QPoint(static_cast<int>(x), y));
        if (t.startsWith("tLOW")) tip = t;
    }
    EXPECT_EQ(tip.toStdString(), "tLOW 2.00 us, below 4.70 us, from 4 us");
}

TEST_F(WireWindowTest, KeysZoomAndShowAllAndTheScrollBarFollows) {
    window.resize(1000, 300);
    window.show();
    window.ShowRecording(ShortLow("t"));
    WireCanvas& canvas = *window.Canvas();
    const std::int64_t all = canvas.Model().EndNs() - canvas.Model().BeginNs();
    EXPECT_FALSE(window.ScrollBar()->isEnabled());
    QTest::keyClick(&canvas, Qt::Key_Plus);
    EXPECT_LT(canvas.Model().EndNs() - canvas.Model().BeginNs(), all);
    EXPECT_TRUE(window.ScrollBar()->isEnabled());
    const std::int64_t before = canvas.Model().BeginNs();
    QTest::keyClick(&canvas, Qt::Key_Right);
    EXPECT_GT(canvas.Model().BeginNs(), before);
    QTest::keyClick(&canvas, Qt::Key_Home);
    EXPECT_EQ(canvas.Model().EndNs() - canvas.Model().BeginNs(), all);
}

TEST_F(WireWindowTest, TheScrollBarReachesTheEndOfALongRun) {
    // A device that held the clock for 30 s before someone pressed Cancel.
    wire::WireRecording held = ShortLow("s 20 x p");
    held.changes.push_back({30'000'000'000, false, true, false, true});
    window.resize(1000, 300);
    window.show();
    window.ShowRecording(held);
    WireCanvas& canvas = *window.Canvas();
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&canvas, Qt::Key_Plus);
    QScrollBar& bar = *window.ScrollBar();
    ASSERT_TRUE(bar.isEnabled());
    bar.setValue(bar.maximum());
    EXPECT_EQ(canvas.Model().EndNs(), canvas.Model().FullEndNs());
    bar.setValue(bar.minimum());
    EXPECT_EQ(canvas.Model().BeginNs(), canvas.Model().FullBeginNs());
}

TEST_F(WireWindowTest, SaveTraceWritesTheShownRunAndReportsAFileItCannotWrite) {
    QTemporaryDir dir;
    window.show();
    window.ShowRecording(ShortLow("t"));
    const std::string good = dir.filePath("run.vcd").toStdString();
    const std::string bad = dir.filePath("missing/run.vcd").toStdString();
    messages.fileAnswers = {good, bad};

    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    ASSERT_EQ(messages.saveDialogs.size(), 1u);
    EXPECT_EQ(messages.saveDialogs[0].defaultExtension, "vcd");
    std::ifstream in(good);
    std::stringstream text;
    text << in.rdbuf();
    // scl declared first, so sigrok's I2C decoder needs no channel names.
    EXPECT_LT(text.str().find("$var wire 1 \" scl $end"), text.str().find("$var wire 1 ! sda $end"))
        << text.str();
    EXPECT_NE(text.str().find("#10000\n0!\n"), std::string::npos) << text.str();
    EXPECT_TRUE(messages.messages.empty());

    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Error");
    EXPECT_NE(messages.messages[0].text.find(bad), std::string::npos);
}

} // namespace
} // namespace kestrin::wire
