// A typed port address on real ports: the driver's bus check reaches raw I/O only for the
// kernel's listed ports, the classic bases, and addresses the user said yes to. Everything
// runs on fakes of the privileged calls, so the test records each outb that would have been.
#include "ports/RawPortConsent.h"
#include "bus/PortChoice.h"
#include "ports/HardwarePortIo.h"

#include "ports/HardwareFakes.h"
#include "support/FakePorts.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace kestrin::bus {
namespace {

using test::FakeIoAccess;
using test::FakeIoState;
using test::FakeLines;
using test::FakePins;

struct TypedPort {
    const char* name;
    const char* text;           // what the user typed in the port box or after --port
    std::optional<bool> answer; // the user's answer, when a question comes
    bool asked;                 // whether a question comes at all
    std::uint16_t writtenBase;  // the base the bus check writes to by raw I/O; 0 for none
};

void PrintTo(const TypedPort& c, std::ostream* os) {
    *os << c.name << ": '" << c.text << "'";
}

class TypedPortOnRealPorts : public ::testing::TestWithParam<TypedPort> {
  protected:
    TypedPortOnRealPorts() {
        std::vector<platform::OpenedPort> ports;
        ports.push_back({{"parport0", 0, 0x0378}, std::make_unique<FakeLines>(pins), {}});
        const std::uint16_t listed[] = {0x0378};
        consent = std::make_shared<platform::RawPortConsent>(listed);
        auto sink = [this](const std::string& m) { messages.push_back(m); };
        hardware = std::make_unique<platform::HardwarePortIo>(
            platform::ListedPortIo(std::move(ports), sink),
            platform::RawPortIo(std::make_unique<FakeIoAccess>(io), sink, consent));
        driver = std::make_unique<bus::TPI2C>(bus::TPI2CServices{*hardware, ticks, beeper, pump});
        driver->SetDelayCount(0);
        io->Outs.clear();
        io->Requests.clear();
    }

    /// Chooses the typed port as the window does, then runs the bus check that follows.
    void Choose(const std::string& text) {
        const PortChoice choice = ConsentedPortChoice(
            ParsePortText(text), platform::ConsentAsking(consent.get(), [&](std::uint16_t base) {
                questions.push_back(base);
                return GetParam().answer.value_or(false);
            }));
        ApplyPortChoice(*driver, choice);
        driver->CheckBus();
    }

    std::shared_ptr<FakePins> pins = std::make_shared<FakePins>();
    std::shared_ptr<FakeIoState> io = std::make_shared<FakeIoState>();
    std::shared_ptr<platform::RawPortConsent> consent;
    std::unique_ptr<platform::HardwarePortIo> hardware;
    testing::SteppingTicks ticks;
    platform::Beeper beeper;
    testing::CountingPump pump;
    std::unique_ptr<bus::TPI2C> driver;
    std::vector<std::string> messages;
    std::vector<std::uint16_t> questions;
};

TEST_P(TypedPortOnRealPorts, ReachesRawIoOnlyWithConsent) {
    const TypedPort& c = GetParam();
    for (int pass = 0; pass < 2; ++pass)
        Choose(c.text); // asked once per address and run

    EXPECT_EQ(questions.size(), c.asked ? 1u : 0u);
    for (const auto& [address, value] : io->Outs) {
        EXPECT_TRUE(c.writtenBase != 0 && address >= c.writtenBase && address <= c.writtenBase + 2)
            << "raw write of " << int(value) << " to 0x" << std::hex << address;
    }
    if (c.writtenBase != 0) {
        EXPECT_FALSE(io->Outs.empty()) << "the bus check writes the chosen port";
    } else {
        EXPECT_TRUE(io->Outs.empty());
        EXPECT_TRUE(io->Requests.empty()) << "not even the right to it is asked for";
    }
}

INSTANTIATE_TEST_SUITE_P(
    RawPortConsent, TypedPortOnRealPorts,
    ::testing::Values(
        // The interrupt controller and the PCI configuration address: typos of a real port.
        TypedPort{"InterruptControllerRefused", "20", false, true, 0},
        TypedPort{"PciConfigurationRefused", "CF8", false, true, 0},
        TypedPort{"UnusualCardAllowed", "D010", true, true, 0xD010},
        TypedPort{"ClassicBaseNeedsNoQuestion", "278", std::nullopt, false, 0x278},
        TypedPort{"ListedPortGoesToItsLines", "378", std::nullopt, false, 0},
        TypedPort{"ListedPortByName", "LPT1", std::nullopt, false, 0},
        // Overlapping a listed port is no listed port: its last register lies beyond it.
        TypedPort{"BesideAListedPortRefused", "379", false, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RawPortConsentOnTheBench, NoQuestionWhereNoAddressReachesHardware) {
    int asked = 0;
    const PortChoice choice =
        ConsentedPortChoice(ParsePortText("20"), platform::ConsentAsking(nullptr, [&](auto) {
                                ++asked;
                                return false;
                            }));
    EXPECT_EQ(choice.address, 0x20);
    EXPECT_EQ(asked, 0);
}

TEST(RawPortConsentTexts, NameTheAddressAndTheRisk) {
    EXPECT_NE(platform::RawPortQuestion(0x20).find("Port 0020"), std::string::npos);
    EXPECT_NE(platform::RawPortQuestion(0xCF8).find("interrupt controller"), std::string::npos);
    EXPECT_NE(platform::RawPortRefusal(0xCF8).find("0x0CF8"), std::string::npos);
    EXPECT_NE(platform::RawPortRefusal(0xCF8).find("--raw-port"), std::string::npos);
}

} // namespace
} // namespace kestrin::bus
