// Extra/Dump of the main window: it hands its driver to the dump window and shows it.
#include "dump/TDumpForm.h"
#include "sim/Eeprom.h"
#include "tests/console/WindowFixture.h"

namespace kestrin::testing {
namespace {

class DumpMenu : public WindowFixture {};

TEST_F(DumpMenu, ShowsTheDumpWindowOnTheMainWindowsDriver) {
    Make();
    platform::SteadyTickCounter ticks;
    dump::TDumpForm dumpForm({messages, ticks}, settingsFile);
    // The opener holds dumpForm by reference, so Dump1 may only be triggered while that local
    // window exists.
    form->SetDumpWindowOpener([&dumpForm](bus::TPI2C& i2c) { dumpForm.ShowWith(&i2c); });
    EXPECT_FALSE(dumpForm.isVisible());

    form->Dump1->trigger();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(dumpForm.isVisible());
    EXPECT_FALSE(dumpForm.isModal());
    // Both windows must share one driver object, since a second one would not know of the first
    // one's transfers.
    EXPECT_EQ(dumpForm.I2C(), form->I2C.get());

    bench->EepromAt(0xA0)->MutableMemory()[5] = 0x4D;
    dumpForm.SizeEdit->setText("16");
    dumpForm.ReadBtn->click();
    // Column 0 is the row label, so address 5 is in column 6.
    EXPECT_EQ(dumpForm.HexGrid1->CellText(6, 1), "4D");
    EXPECT_TRUE(form->Label1->text().startsWith("I2C ok.")) << form->Label1->text().toStdString();
}

} // namespace
} // namespace kestrin::testing
