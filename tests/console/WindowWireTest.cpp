// Extra/Wire: the Wire window shows the last line that went over the bus, or the last scan,
// from the driver's own log or from the bench, and follows each new run while it is open.
#include "WindowFixture.h"

#include "backend/BenchWireSource.h"
#include "console/MainWindowTexts.h"
#include "sim/Eeprom.h"
#include "wire/window/WireCanvas.h"
#include "wire/window/WireWindow.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>

namespace kestrin::testing {
namespace {

std::string Labels(const wire::WireWindow& window) {
    std::string text;
    for (const wire::WireEvent& e : window.Canvas()->Model().Decoding().events)
        text += (text.empty() ? "" : " ") + e.Label();
    return text;
}

class WindowWire : public WindowFixture {};

/// Whether `window` itself becomes the active window. QTest::qWaitForWindowActive also counts
/// a window whose transient parent, the main window, is active.
bool BecomesActive(QWidget& window) {
    for (int i = 0; i < 100 && QApplication::activeWindow() != &window; ++i)
        QTest::qWait(10);
    return QApplication::activeWindow() == &window;
}

TEST_F(WindowWire, ExtraWireOpensTheModelessWireWindow) {
    Make();
    EXPECT_EQ(form->Wire1->text(), "&Wire ...");
    EXPECT_FALSE(form->Wire()->isVisible());
    form->Wire1->trigger();
    EXPECT_TRUE(form->Wire()->isVisible());
    EXPECT_EQ(form->Wire()->windowTitle(), "Wire");
    EXPECT_FALSE(form->Wire()->isModal());
}

TEST_F(WindowWire, TheWindowIsPlacedOnceAndKeepsWhereItWasMovedTo) {
    Make();
    form->Wire1->trigger();
    wire::WireWindow& wire = *form->Wire();
    const QRect screen = form->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(wire.frameGeometry().topLeft()));
    wire.move(screen.topLeft() + QPoint(7, 9));
    wire.close();
    form->Wire1->trigger();
    EXPECT_EQ(wire.pos(), screen.topLeft() + QPoint(7, 9));
}

TEST_F(WindowWire, TheFirstPlaceLeavesTheReceiveMemoAndTheStatusBarInSight) {
    Make();
    form->Wire1->trigger();
    const wire::WireWindow& wire = *form->Wire();
    const QRect memo(form->ReceiveMemo->mapToGlobal(QPoint(0, 0)), form->ReceiveMemo->size());
    const QRect status(form->statusBar()->mapToGlobal(QPoint(0, 0)), form->statusBar()->size());
    const QRect screen = form->screen()->availableGeometry();
    // The test screen is no larger than the main window: the Wire window can only go over it,
    // and there is room above the receive memo.
    ASSERT_LT(wire.frameGeometry().height(), memo.top() - screen.top());
    EXPECT_FALSE(wire.frameGeometry().intersects(memo));
    EXPECT_FALSE(wire.frameGeometry().intersects(status));
}

TEST_F(WindowWire, TheLastLineRunShowsWhenTheWindowOpensAndEachNewRunFollows) {
    Make();
    bench->EepromAt(0xA0)->MutableMemory()[0] = 0x12;
    bench->EepromAt(0xA0)->MutableMemory()[1] = 0x34;
    SetCommands("s B0 00 p\ns A0 00 s A1 x x p");
    form->SendAllCB->setChecked(true);
    Click(form->SendBtn);
    form->Wire1->trigger();
    wire::WireWindow& wire = *form->Wire();
    EXPECT_EQ(wire.Canvas()->Model().Recording().title, "s A0 00 s A1 x x p");
    // The driver's own log, as on a real port.
    EXPECT_EQ(wire.Canvas()->Model().Recording().origin, wire::WireOrigin::Port);
    EXPECT_EQ(Labels(wire), "S A0 W ACK 00 ACK Sr A1 R ACK 12 ACK 34 NACK P");
    EXPECT_FALSE(form->I2C->Log().Enabled()); // off between runs

    form->SendAllCB->setChecked(false);
    SetCommands("s B0 00 p");
    PlaceCaret(0);
    Click(form->SendBtn);
    EXPECT_EQ(Labels(wire), "S B0 W NACK 00 NACK P");

    // A line with a syntax error put nothing on the bus: the last run stays.
    SetCommands("s A0 zz");
    PlaceCaret(0);
    Click(form->SendBtn);
    EXPECT_EQ(wire.Canvas()->Model().Recording().title, "s B0 00 p");
}

TEST_F(WindowWire, AScanIsOneRunOnTheBenchsOwnBus) {
    wireSource = [this](bus::TPI2C&) { return std::make_unique<backend::BenchWireSource>(*bench); };
    Make();
    form->Wire1->trigger();
    Click(form->I2CListBtn);
    const wire::WireWindow& wire = *form->Wire();
    EXPECT_EQ(wire.Canvas()->Model().Recording().title, console::texts::kWireScanTitle);
    EXPECT_EQ(wire.Canvas()->Model().Recording().origin, wire::WireOrigin::Bench);
    // 128 probes, each after its bus check's pulse: two transactions a probe.
    EXPECT_EQ(wire.Canvas()->Model().Decoding().transactions, 256);
    EXPECT_TRUE(wire.Summary()->text().startsWith("\"I2C List\" on the bench's bus"));
}

TEST_F(WindowWire, FreeStuckBusIsARunLikeAnyOther) {
    sim::BenchConfig config = sim::DefaultBenchConfig();
    config.stuckReadClocks = 4;
    wireSource = [this](bus::TPI2C&) { return std::make_unique<backend::BenchWireSource>(*bench); };
    Make(std::nullopt, config);
    form->Wire1->trigger();
    form->FreeBus1->trigger();
    const wire::WireWindow& wire = *form->Wire();
    ASSERT_EQ(form->Label1->text(), "I2C bus freed after 4 clocks.");
    EXPECT_EQ(wire.Canvas()->Model().Recording().title, console::texts::kWireFreeBusTitle);
    EXPECT_FALSE(wire.Canvas()->Model().Recording().Empty());
    EXPECT_TRUE(wire.Summary()->text().startsWith("\"Free stuck bus\" on the bench's bus"));
}

/// Esc and the Close keys end the Wire window as its Close button does.
class WireWindowKeys : public WindowFixture, public ::testing::WithParamInterface<QKeySequence> {};

TEST_P(WireWindowKeys, CloseTheWindow) {
    Make();
    form->Wire1->trigger();
    wire::WireWindow& wire = *form->Wire();
    wire.activateWindow();
    ASSERT_TRUE(BecomesActive(wire));
    const QKeyCombination key = GetParam()[0];
    // Sent to the canvas, which has the focus: it leaves these keys to the window.
    QTest::keyClick(wire.Canvas(), key.key(), key.keyboardModifiers());
    EXPECT_FALSE(wire.isVisible()) << GetParam().toString().toStdString();
    EXPECT_TRUE(form->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, WireWindowKeys,
                         ::testing::Values(QKeySequence(Qt::Key_Escape), QKeySequence("Ctrl+W")));

TEST_F(WindowWire, SaveTraceLeavesTheWireWindowActive) {
    Make();
    SetCommands("s A0 p");
    PlaceCaret(0);
    Click(form->SendBtn);
    form->Wire1->trigger();
    wire::WireWindow& wire = *form->Wire();
    // The dialog, like every box, belongs to the main window, which it activates.
    messages.onFileDialog = [this] {
        form->activateWindow();
        ASSERT_TRUE(BecomesActive(*form));
    };
    messages.fileAnswers = {Path("run.vcd").string()};
    ASSERT_TRUE(BecomesActive(wire));
    wire.SaveTraceClick();
    EXPECT_TRUE(BecomesActive(wire));
    EXPECT_TRUE(std::filesystem::exists(Path("run.vcd")));
}

} // namespace
} // namespace kestrin::testing
