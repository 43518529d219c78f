// EEPROM bytes one transfer at a time on the bench: addressing by type, the wire sequences,
// and the acknowledge polling after a write.
#include "eeprom/EepromAccess.h"

#include "support/EepromBench.h"

#include <gtest/gtest.h>

namespace kestrin::eeprom {
namespace {

using testing::Count;
using testing::EepromBench;
using testing::kCheck;

struct LocateCase {
    const char* name;
    std::uint8_t deviceAdr;
    AddressType type;
    std::int32_t adr;
    std::optional<BusLocation> at;
};

void PrintTo(const LocateCase& c, std::ostream* os) {
    *os << c.name << ": device " << int(c.deviceAdr) << ", type " << static_cast<int>(c.type)
        << ", address " << c.adr;
}

class Locate : public ::testing::TestWithParam<LocateCase> {};

TEST_P(Locate, GivesDeviceAndWordAddress) {
    const LocateCase& c = GetParam();
    const auto at = LocateByte(c.deviceAdr, c.type, c.adr);
    ASSERT_EQ(at.has_value(), c.at.has_value());
    if (at) {
        EXPECT_EQ(at->deviceAdr, c.at->deviceAdr);
        EXPECT_EQ(at->wordAdr, c.at->wordAdr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, Locate,
    ::testing::Values(
        LocateCase{"FirstBlock", 0xA0, AddressType::Bits8, 0x00FF, BusLocation{0xA0, 0xFF}},
        LocateCase{"SecondBlock", 0xA0, AddressType::Bits8, 0x0100, BusLocation{0xA2, 0x00}},
        LocateCase{"SecondBlockEnd", 0xA0, AddressType::Bits8, 0x01FF, BusLocation{0xA2, 0xFF}},
        LocateCase{"LastBlockOf24C16", 0xA0, AddressType::Bits8, 0x07FF, BusLocation{0xAE, 0xFF}},
        LocateCase{"DeviceAddressWraps", 0xFE, AddressType::Bits8, 0x0100, BusLocation{0x00, 0x00}},
        LocateCase{"SixteenBit", 0xAE, AddressType::Bits16, 0x1234, BusLocation{0xAE, 0x1234}},
        LocateCase{"SixteenBitAbove64K", 0xA0, AddressType::Bits16, 0x12345,
                   BusLocation{0xA2, 0x2345}},
        LocateCase{"NoType", 0xA0, AddressType::None, 0x10, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AddressTypeIndex, KeepsWithinMinusOneToOne) {
    EXPECT_EQ(AddressTypeFromIndex(0), AddressType::Bits8);
    EXPECT_EQ(AddressTypeFromIndex(1), AddressType::Bits16);
    EXPECT_EQ(AddressTypeFromIndex(5), AddressType::Bits16);
    EXPECT_EQ(AddressTypeFromIndex(-1), AddressType::None);
    EXPECT_EQ(AddressTypeFromIndex(-3), AddressType::None);
}

class EepromOnBench : public ::testing::Test {
  protected:
    EepromBench rig;
};

struct ReadCase {
    const char* name;
    std::uint8_t deviceAdr;
    AddressType type;
    std::int32_t adr;
    std::uint8_t value;
    const char* wire; ///< after the bus check
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadOnBench : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadOnBench, IsARandomReadOfOneByte) {
    const ReadCase& c = GetParam();
    EepromBench rig;
    rig.Eeprom(c.deviceAdr).MutableMemory()[static_cast<std::size_t>(c.adr)] = c.value;
    std::uint8_t value = 0;
    EXPECT_TRUE(ReadEepromByte(*rig.driver, c.deviceAdr, c.type, c.adr, value));
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(rig.Wire(), kCheck + c.wire);
}

INSTANTIATE_TEST_SUITE_P(Types, ReadOnBench,
                         ::testing::Values(ReadCase{"EightBit", 0xA0, AddressType::Bits8, 0xFF,
                                                    0x5C, "S A0+ FF+ Sr A1+ 5C- P"},
                                           // Two address bytes, the high one first.
                                           ReadCase{"SixteenBit", 0xAE, AddressType::Bits16, 0x7F12,
                                                    0x99, "S AE+ 7F+ 12+ Sr AF+ 99- P"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EepromOnBench, FailedReadLeavesTheValue) {
    std::uint8_t value = 0x42;
    EXPECT_FALSE(ReadEepromByte(*rig.driver, 0x50, AddressType::Bits8, 3, value));
    EXPECT_EQ(value, 0x42);
    value = 0x43;
    EXPECT_FALSE(ReadEepromByte(*rig.driver, 0xA0, AddressType::None, 3, value));
    EXPECT_EQ(value, 0x43);
    // An unanswered address skips the word address; the read address follows at once.
    EXPECT_EQ(rig.Wire(), kCheck + "S 50- 51- P");
}

/// The polling's tick counter on a bench clock that stands still on the bus: every reading
/// moves bench time on by one millisecond, so the probes fall at known points of the write
/// cycle.
class MillisecondPerReading final : public platform::TickCounter {
  public:
    explicit MillisecondPerReading(sim::ManualBenchClock& clock) : clock_(clock) {}
    std::uint32_t NowMs() override {
        clock_.AdvanceMs(1);
        return static_cast<std::uint32_t>(clock_.NowNs() / 1'000'000);
    }

  private:
    sim::ManualBenchClock& clock_;
};

TEST(EepromWriteCycle, WriteProbesUntilTheChipAnswersAgain) {
    sim::BenchConfig config = sim::DefaultBenchConfig();
    const std::int32_t writeMs = 5;
    for (auto& device : config.devices)
        device.writeTimeMs = writeMs;
    testing::BenchRig<sim::ManualBenchClock> rig(std::move(config));
    MillisecondPerReading ticks(rig.clock);
    EXPECT_TRUE(WriteEepromByte(*rig.driver, ticks, 0xA0, AddressType::Bits8, 7, 0x3C));
    const std::string wire = rig.Wire();
    const std::string write = kCheck + "S A0+ 07+ 3C+ P ";
    ASSERT_EQ(wire.substr(0, write.size()), write);
    // The write cycle starts at the stop. The deadline's reading moves on to 1 ms, then a
    // probe at each whole millisecond: those at 1 to 4 ms fall inside the cycle and are
    // ignored, the one at 5 ms is answered and ends the polling.
    EXPECT_EQ(Count(wire, "S A0- P"), writeMs - 1) << wire;
    EXPECT_EQ(Count(wire, "S A0+ P"), 1) << wire;
    EXPECT_EQ(wire.substr(wire.size() - 7), "S A0+ P");
    EXPECT_EQ(rig.Eeprom(0xA0).Memory()[7], 0x3C);
}

TEST_F(EepromOnBench, AbsentDevicePollsTheFullHalfSecond) {
    const std::int64_t before = rig.clock.Now();
    EXPECT_FALSE(WriteEepromByte(*rig.driver, rig.pollTicks, 0x50, AddressType::Bits8, 0, 1));
    const std::int64_t waitedMs = (rig.clock.Now() - before) / 1'000'000;
    EXPECT_GE(waitedMs, 500);
    EXPECT_LE(waitedMs, 502);
    EXPECT_EQ(Count(rig.Wire(), "S 50+"), 0);
}

TEST_F(EepromOnBench, AWriteThatNoDeviceTakesIsLeftAtOnce) {
    const std::int64_t before = rig.clock.Now();
    EXPECT_EQ(WriteEepromByteIfAnswered(*rig.driver, rig.pollTicks, 0x50, AddressType::Bits8, 0, 1),
              ByteWriteOutcome::NotAnswered);
    EXPECT_LT((rig.clock.Now() - before) / 1'000'000, 5);
    EXPECT_EQ(rig.Wire(), kCheck + "S 50- P");

    EXPECT_EQ(
        WriteEepromByteIfAnswered(*rig.driver, rig.pollTicks, 0xA0, AddressType::Bits8, 7, 0x3C),
        ByteWriteOutcome::Written);
    EXPECT_EQ(rig.Eeprom(0xA0).Memory()[7], 0x3C);
    const std::string write = kCheck + "S A0+ 07+ 3C+ P ";
    EXPECT_EQ(rig.Wire().substr(0, write.size()), write); // then the polling, as ever
    // Without an address type nothing is written; the polling still tells whether it answers.
    EXPECT_EQ(WriteEepromByteIfAnswered(*rig.driver, rig.pollTicks, 0x50, AddressType::None, 0, 1),
              ByteWriteOutcome::Unfinished);
}

TEST_F(EepromOnBench, NoTypeStillPolls) {
    EXPECT_TRUE(WriteEepromByte(*rig.driver, rig.pollTicks, 0xA0, AddressType::None, 0, 1));
    EXPECT_EQ(rig.Wire(), kCheck + "S A0+ P");
    EXPECT_EQ(rig.Eeprom(0xA0).Memory()[0], 0xFF);
}

TEST_F(EepromOnBench, PollingHoldsAcrossTheSignedTurnOfTheTickCounter) {
    // The deadline lies past 0x7FFFFFFF: compared as plain signed values it would look long
    // gone at once, and a write would be followed by one probe only.
    testing::ScriptedTicks ticks(
        {0x7FFFFF00u, 0x7FFFFF00u + 100, 0x7FFFFF00u + 499, 0x7FFFFF00u + 500, 0x7FFFFF00u + 501});
    EXPECT_FALSE(PollAcknowledge(*rig.driver, ticks, 0x50));
    EXPECT_EQ(Count(rig.Wire(), "S 50- P"), 4);
}

TEST_F(EepromOnBench, PollingHoldsAcrossTheWrapOfTheTickCounter) {
    testing::ScriptedTicks ticks({0xFFFFFF00u, 0xFFFFFFFFu, 0x00000010u, 0x000000F5u});
    EXPECT_FALSE(PollAcknowledge(*rig.driver, ticks, 0x50));
    EXPECT_EQ(Count(rig.Wire(), "S 50- P"), 3);
}

TEST(EepromOn24C16, BlocksGoToTheirDeviceAddresses) {
    EepromBench rig(testing::BenchWith24C16());
    auto memory = rig.Eeprom(0xA0).MutableMemory();
    memory[0x100] = 0x11;
    memory[0x1FF] = 0x22;
    memory[0x7FF] = 0x33;
    std::uint8_t value = 0;
    ASSERT_TRUE(ReadEepromByte(*rig.driver, 0xA0, AddressType::Bits8, 0x100, value));
    EXPECT_EQ(value, 0x11);
    ASSERT_TRUE(ReadEepromByte(*rig.driver, 0xA0, AddressType::Bits8, 0x1FF, value));
    EXPECT_EQ(value, 0x22);
    ASSERT_TRUE(ReadEepromByte(*rig.driver, 0xA0, AddressType::Bits8, 0x7FF, value));
    EXPECT_EQ(value, 0x33);
    EXPECT_EQ(rig.Wire(), kCheck + "S A2+ 00+ Sr A3+ 11- P " + kCheck + "S A2+ FF+ Sr A3+ 22- P " +
                              kCheck + "S AE+ FF+ Sr AF+ 33- P");
    ASSERT_TRUE(WriteEepromByte(*rig.driver, rig.pollTicks, 0xA0, AddressType::Bits8, 0x7FE, 0x44));
    EXPECT_EQ(memory[0x7FE], 0x44);
}

} // namespace
} // namespace kestrin::eeprom
