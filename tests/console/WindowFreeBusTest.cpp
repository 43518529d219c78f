// Extra/Free stuck bus in the main window: the recovery runs on request, its result on the
// status label.
#include "WindowFixture.h"

#include "console/MainWindowTexts.h"

#include <QMenu>
#include <QMenuBar>

namespace kestrin::testing {
namespace {

using WindowFreeBusTest = WindowFixture;

// The fault goes into the configuration because Make() runs the window's start-up check in the
// constructor, so the bus must already be stuck by then.
sim::BenchConfig WithStuckRead(int clocks) {
    sim::BenchConfig config = sim::DefaultBenchConfig();
    config.stuckReadClocks = clocks;
    return config;
}

TEST_F(WindowFreeBusTest, TheItemFreesAStuckReadAndTheNextLineWorks) {
    // Four clocks stay below the nine after which the recovery gives up, as the shorted line below
    // shows.
    Make(std::nullopt, WithStuckRead(4));
    EXPECT_EQ(form->Label1->text(), "I2C Error:SDA low ") << "the start-up check only reports";
    // Counted after start-up, so that only beeps from the recovery itself could change it.
    const int beeps = beeper->Count();

    form->FreeBus1->trigger();
    EXPECT_EQ(form->Label1->text(), "I2C bus freed after 4 clocks.");
    EXPECT_EQ(beeper->Count(), beeps);

    SetCommands("s A0 p");
    PlaceCaret(0);
    Click(form->SendBtn);
    EXPECT_EQ(Received(), QStringList{"sA0+p "});
    EXPECT_EQ(form->Label1->text(), "I2C ok.");
}

TEST_F(WindowFreeBusTest, AShortedLineIsReportedAsNotFreed) {
    Make();
    // Set after Make(), so the window starts on a working bus; clocking cannot release this fault,
    // unlike a stuck read.
    bench->SetSdaLowFault(true);
    const int beeps = beeper->Count();
    form->FreeBus1->trigger();
    EXPECT_EQ(form->Label1->text(), "I2C bus not freed: SDA still low after 9 clocks");
    EXPECT_EQ(beeper->Count(), beeps) << "the recovery gives no beep";
}

TEST_F(WindowFreeBusTest, TheItemSitsInTheExtraMenu) {
    Make();
    QMenu* extra = nullptr;
    for (QAction* menu : form->menuBar()->actions()) {
        if (menu->text() == console::texts::kExtraMenu) extra = menu->menu();
    }
    // Stays null when no menu bears the title; the assertion then ends the test before the pointer
    // is used.
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(extra->actions().contains(form->FreeBus1));
    EXPECT_EQ(form->FreeBus1->text(), console::texts::kFreeBusItem);
}

} // namespace
} // namespace kestrin::testing
