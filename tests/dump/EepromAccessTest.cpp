// EEPROM bytes one transfer at a time on the bench: addressing by type, the wire sequences,
// and the acknowledge polling after a write.
#include "dump/EepromAccess.h"

#include "DumpBench.h"

#include <gtest/gtest.h>

namespace kestrin::dump {
namespace {

using testing::Count;
using testing::DumpBench;
using testing::kCheck;

// An empty `at` means that LocateByte must give no location for the type.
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
    // This has to be an ASSERT: if only one side held a location, the checks below would
    // dereference an empty optional or skip the comparison without a word.
    ASSERT_EQ(at.has_value(), c.at.has_value());
    if (at) {
        EXPECT_EQ(at->deviceAdr, c.at->deviceAdr);
        EXPECT_EQ(at->wordAdr, c.at->wordAdr);
    }
}

// With Bits8, the address bits above the low eight move into the device address, 2 for each block
// of 256 bytes: 0x07FF is block 7, so A0 + 14 = AE with word address FF. The sum stays in eight
// bits, which is why FE + 2 becomes 00. Bits16 does the same for each 64K: 0x12345 goes to A2,
// word address 2345.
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

// Indexes outside the range are pulled to its nearest end: 5 counts as 1, and -3 counts as -1,
// which is no type.
TEST(AddressTypeIndex, KeepsWithinMinusOneToOne) {
    EXPECT_EQ(AddressTypeFromIndex(0), AddressType::Bits8);
    EXPECT_EQ(AddressTypeFromIndex(1), AddressType::Bits16);
    EXPECT_EQ(AddressTypeFromIndex(5), AddressType::Bits16);
    EXPECT_EQ(AddressTypeFromIndex(-1), AddressType::None);
    EXPECT_EQ(AddressTypeFromIndex(-3), AddressType::None);
}

class EepromOnBench : public ::testing::Test {
  protected:
    // A new bench for each test, so that memory, clock and wire record start afresh.
    DumpBench rig;
};

TEST_F(EepromOnBench, ReadIsARandomReadOfOneByte) {
    rig.Eeprom(0xA0).MutableMemory()[0xFF] = 0x5C;
    std::uint8_t value = 0;
    EXPECT_TRUE(ReadEepromByte(*rig.driver, 0xA0, AddressType::Bits8, 0xFF, value));
    EXPECT_EQ(value, 0x5C);
    // The word address is written first; a repeated start then turns to the read address, A0 with
    // its lowest bit set. The master refuses the byte it gets (5C-) to end the read.
    EXPECT_EQ(rig.Wire(), kCheck + "S A0+ FF+ Sr A1+ 5C- P");
}

TEST_F(EepromOnBench, SixteenBitReadSendsHighByteFirst) {
    rig.Eeprom(0xAE).MutableMemory()[0x7F12] = 0x99;
    std::uint8_t value = 0;
    EXPECT_TRUE(ReadEepromByte(*rig.driver, 0xAE, AddressType::Bits16, 0x7F12, value));
    EXPECT_EQ(value, 0x99);
    EXPECT_EQ(rig.Wire(), kCheck + "S AE+ 7F+ 12+ Sr AF+ 99- P");
}

// The caller's variable is written only on success, so the values 0x42 and 0x43 must survive the
// two failures.
TEST_F(EepromOnBench, FailedReadLeavesTheValue) {
    std::uint8_t value = 0x42;
    EXPECT_FALSE(ReadEepromByte(*rig.driver, 0x50, AddressType::Bits8, 3, value));
    EXPECT_EQ(value, 0x42);
    value = 0x43;
    // Without a type the read fails before it touches the bus: the wire text below holds the first
    // call's transfer and nothing of this one.
    EXPECT_FALSE(ReadEepromByte(*rig.driver, 0xA0, AddressType::None, 3, value));
    EXPECT_EQ(value, 0x43);
    // An unanswered address skips the word address; the read address follows at once.
    EXPECT_EQ(rig.Wire(), kCheck + "S 50- 51- P");
}

// The write is one transfer, followed by address-only probes until the chip answers.
TEST_F(EepromOnBench, WriteWaitsForTheWriteCycle) {
    EXPECT_TRUE(WriteEepromByte(*rig.driver, rig.pollTicks, 0xA0, AddressType::Bits8, 7, 0x3C));
    const std::string wire = rig.Wire();
    const std::string write = kCheck + "S A0+ 07+ 3C+ P ";
    ASSERT_EQ(wire.substr(0, write.size()), write);
    // The chip ignores its address during the write cycle, then answers the last probe.
    EXPECT_GE(Count(wire, "S A0- P"), 1) << wire;
    // Exactly one answered probe: the polling stops at the first acknowledge. The write itself
    // does not match, since a word address follows its A0+.
    EXPECT_EQ(Count(wire, "S A0+ P"), 1) << wire;
    // Seven is the length of "S A0+ P", so this compares the very last transfer.
    EXPECT_EQ(wire.substr(wire.size() - 7), "S A0+ P");
    EXPECT_EQ(rig.Eeprom(0xA0).Memory()[7], 0x3C);
    // The call must not return while the chip is still writing, or the next access would go
    // unanswered.
    EXPECT_FALSE(rig.Eeprom(0xA0).Busy(rig.clock.Now()));
}

// The simulated clock counts nanoseconds, so dividing by 1,000,000 gives milliseconds. The upper
// limit leaves 2 ms for the last probe to finish.
TEST_F(EepromOnBench, AbsentDevicePollsTheFullHalfSecond) {
    const std::int64_t before = rig.clock.Now();
    EXPECT_FALSE(WriteEepromByte(*rig.driver, rig.pollTicks, 0x50, AddressType::Bits8, 0, 1));
    const std::int64_t waitedMs = (rig.clock.Now() - before) / 1'000'000;
    EXPECT_GE(waitedMs, 500);
    EXPECT_LE(waitedMs, 502);
    EXPECT_EQ(Count(rig.Wire(), "S 50+"), 0);
}

// Unlike WriteEepromByte, which polls a silent address for 500 ms, this variant ends after the
// first unanswered address.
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
    // Wire() gives what was sent since it was last called, so the attempt on address 50 is no
    // longer in this text.
    EXPECT_EQ(rig.Wire().substr(0, write.size()), write); // then the polling, as ever
    // Without an address type nothing is written; the polling still tells whether it answers.
    EXPECT_EQ(WriteEepromByteIfAnswered(*rig.driver, rig.pollTicks, 0x50, AddressType::None, 0, 1),
              ByteWriteOutcome::Unfinished);
}

// With no type the data byte is not sent and memory keeps its FF, yet the result is true, because
// it reports only that the device answered the probe.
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
    // The first tick sets the start and one more is read after each probe. The deadline is
    // 0x7FFFFF00 + 500 = 0x800000F4. At +500 the time is not yet over, only at +501, so four
    // probes go out.
    EXPECT_FALSE(PollAcknowledge(*rig.driver, ticks, 0x50));
    EXPECT_EQ(Count(rig.Wire(), "S 50- P"), 4);
}

TEST_F(EepromOnBench, PollingHoldsAcrossTheWrapOfTheTickCounter) {
    // The deadline 0xFFFFFF00 + 500 wraps to 0xF4. Compared as plain unsigned values, 0xFFFFFFFF
    // would already lie past it and end the polling after one probe. By distance, the ticks are
    // +255, +272 and +501, which makes three probes.
    testing::ScriptedTicks ticks({0xFFFFFF00u, 0xFFFFFFFFu, 0x00000010u, 0x000000F5u});
    EXPECT_FALSE(PollAcknowledge(*rig.driver, ticks, 0x50));
    EXPECT_EQ(Count(rig.Wire(), "S 50- P"), 3);
}

// The chip is one memory of 2048 bytes but answers at eight device addresses, A0 to AE, one for
// each 256 bytes. The caller passes A0 throughout, and the reads must reach A2 and AE by the byte
// address alone.
TEST(EepromOn24C16, BlocksGoToTheirDeviceAddresses) {
    DumpBench rig(testing::BenchWith24C16());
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
    // `memory` is a view of the chip's own bytes, so it shows the write made after it was taken.
    EXPECT_EQ(memory[0x7FE], 0x44);
}

} // namespace
} // namespace kestrin::dump
