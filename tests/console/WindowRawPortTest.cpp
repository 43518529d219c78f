// The main window on real ports (fakes of the kernel's port and of the privileged calls): a
// typed port address outside the listed and classic ports is asked about once per address and
// run, and nothing reaches it by raw I/O until the user says yes.
#include "WindowFixture.h"

#include "platform/IniFile.h"
#include "ports/HardwareFakes.h"
#include "ports/HardwarePortIo.h"
#include "ports/RawPortConsent.h"

namespace kestrin::testing {
namespace {

class WindowRawPortTest : public WindowFixture {
  protected:
    void MakeOnRealPorts() {
        std::vector<platform::OpenedPort> ports;
        ports.push_back({{"parport0", 0, 0x0378}, std::make_unique<test::FakeLines>(pins), {}});
        const std::uint16_t listed[] = {0x0378};
        auto consent = std::make_shared<platform::RawPortConsent>(listed);
        auto sink = [this](const std::string& m) { messages.ShowMessage(m, "port"); };
        console::TForm1Setup setup;
        setup.port = std::make_unique<platform::HardwarePortIo>(
            platform::ListedPortIo(std::move(ports), sink),
            platform::RawPortIo(std::make_unique<test::FakeIoAccess>(io), sink, consent));
        setup.rawPorts = consent;
        setup.ticks = std::make_unique<SteppingTicks>(400);
        setup.beeper = std::make_unique<platform::Beeper>();
        setup.pump = std::make_unique<HookedPump>();
        setup.messages = &messages;
        setup.settingsFile = settingsFile;
        form = std::make_unique<console::TForm1>(std::move(setup));
        form->I2C->SetDelayCount(0);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return form->isActiveWindow(); }));
        startUpOuts = io->Outs;
        io->Outs.clear();
    }
    bool WroteTo(std::uint16_t base) const {
        for (const auto& [address, value] : io->Outs) {
            if (address >= base && address <= base + 2) return true;
        }
        return false;
    }

    std::shared_ptr<test::FakePins> pins = std::make_shared<test::FakePins>();
    std::shared_ptr<test::FakeIoState> io = std::make_shared<test::FakeIoState>();
    std::vector<std::pair<std::uint16_t, std::uint8_t>> startUpOuts;
};

TEST_F(WindowRawPortTest, ATypedAddressOutsideTheParallelPortsIsAskedAboutOnce) {
    MakeOnRealPorts();
    Enter(form->PortBox, "20"); // the interrupt controller; No, as the script answers
    ASSERT_EQ(messages.confirmations.size(), 1u);
    EXPECT_EQ(messages.confirmations[0].caption, platform::kRawPortCaption);
    EXPECT_EQ(messages.confirmations[0].text, platform::RawPortQuestion(0x20));
    EXPECT_TRUE(io->Outs.empty()) << "a refused address is never written";

    Enter(form->PortBox, "20");
    EXPECT_EQ(messages.confirmations.size(), 1u) << "asked once per address and run";
    EXPECT_TRUE(io->Outs.empty());

    Enter(form->PortBox, "278"); // a classic base: no question
    EXPECT_EQ(messages.confirmations.size(), 1u);
    EXPECT_TRUE(WroteTo(0x278));

    messages.confirmAnswers.push_back(true);
    Enter(form->PortBox, "D010"); // a card the parport driver does not drive
    EXPECT_EQ(messages.confirmations.size(), 2u);
    EXPECT_TRUE(WroteTo(0xD010));
    EXPECT_FALSE(WroteTo(0x20));
}

// A Port stored by an earlier run is asked about before the start-up's bus check reaches it.
TEST_F(WindowRawPortTest, AStoredAddressOutsideTheParallelPortsIsAskedAboutAtStartUp) {
    platform::IniFile(settingsFile).WriteString("Settings", "Port", "CF8");
    MakeOnRealPorts();
    ASSERT_EQ(messages.confirmations.size(), 1u);
    EXPECT_EQ(messages.confirmations[0].text, platform::RawPortQuestion(0xCF8));
    EXPECT_TRUE(startUpOuts.empty()) << "nothing reached raw I/O at start-up";
    EXPECT_EQ(form->I2C->PortAdr(), 0) << "after No no port is chosen";
}

} // namespace
} // namespace kestrin::testing
