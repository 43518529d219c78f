// Extra/Wire: the Wire window shows the last line that went over the bus, or the last scan,
// from the driver's own log or from the bench, and follows each new run while it is open.
#include "WindowFixture.h"

#include "backend/BenchWireSource.h"
#include "console/MainWindowTexts.h"
#include "sim/Eeprom.h"
#include "wire/window/WireCanvas.h"
#include "wire/window/WireWindow.h"

#include <QLabel>
#include <QMenuBar>
#include <QScreen>

namespace kestrin::testing {
namespace {

std::string Labels(const wire::WireWindow& window) {
    std::string text;
    for (const wire::WireEvent& e : window.Canvas()->Model().Decoding().events)
        text += (text.empty() ? "" : " ") + e.Label();
    return text;
}

class WindowWire : public WindowFixture {};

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

} // namespace
} // namespace kestrin::testing
