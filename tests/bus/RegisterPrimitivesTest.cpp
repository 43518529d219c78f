// The two register primitives, the port choice and the direct registers.
#include "DriverFixture.h"

#include <gtest/gtest.h>

using kestrin::bus::TLptType;
using kestrin::testing::DriverFixture;
using kestrin::testing::RecordingPort;
using Access = RecordingPort::Access;

namespace {

class Primitives : public ::testing::Test, protected DriverFixture {};

TEST_F(Primitives, ConstructionWritesFFToDataAndControlAndTakesLpt1) {
    RecordingPort fresh;
    kestrin::testing::SteppingTicks ticks;
    kestrin::platform::Beeper beeper;
    kestrin::testing::CountingPump pump;
    fresh.SetLatch(0x378, 0x00);
    fresh.SetLatch(0x37A, 0x00);
    kestrin::bus::TPI2C driver({fresh, ticks, beeper, pump});
    EXPECT_EQ(driver.Port(), TLptType::tlLPT1);
    EXPECT_EQ(driver.PortAdr(), 0x378);
    EXPECT_EQ(fresh.Latch(0x378), 0xFF);
    EXPECT_EQ(fresh.Latch(0x37A), 0xFF);
    // Each clock read steps 400 ms, so the first measurement ends the calibration: 2 rounds in
    // 400 ms round to 0 per 5 µs, and the count is the added 1 alone.
    EXPECT_EQ(driver.DelayCount(), 1);
}

// The driver keeps what it wrote to the output registers: a line write is one access, and a
// level a pin reads back never finds its way into the register.
TEST_F(Primitives, LineWritesChangeOnlyTheirBitAndKeepTheRestAsWritten) {
    // Default map: SDA out is bit 4 of BaseAdr+0, inverted; SCL out bit 7, not inverted.
    driver->SetPortValue0(0x91);
    port.log.clear();
    driver->SdaHigh();
    EXPECT_EQ(port.log, (std::vector<Access>{{true, 0x378, 0x81}}));
    driver->SetPortValue0(0x01);
    port.Pin(0x378, 0x00); // what the register reads back plays no part
    port.log.clear();
    driver->SclHigh(); // SCL is not read back in this map, so no wait and no read
    EXPECT_EQ(port.log, (std::vector<Access>{{true, 0x378, 0x81}}));
    driver->SdaLow();
    EXPECT_EQ(port.Latch(0x378), 0x91);
}

// A register the driver has not written on this port is read once, then kept; a register
// that is no output (the status register) is read at each write, as it was.
TEST_F(Primitives, AnUnknownRegisterIsReadOnceAndAnInputRegisterEachTime) {
    port.lpt = {0x378, 0x278, 0, 0};
    driver->SetPortAdr(0x278);
    port.SetLatch(0x278, 0x01);
    driver->SdaLow();
    driver->SclLow();
    EXPECT_EQ(port.log, (std::vector<Access>{
                            {false, 0x278, 0x01}, {true, 0x278, 0x11}, {true, 0x278, 0x11}}));
    EXPECT_EQ(port.Latch(0x278), 0x11);
    driver->SetSdaOutPortAdr(1);
    port.log.clear();
    driver->SdaLow();
    driver->SdaHigh();
    EXPECT_EQ(port.Reads(0x279), 2u);
}

TEST_F(Primitives, RegisterAddressWrapsAt16Bits) {
    driver->SetPortAdr(static_cast<std::int16_t>(0xFFFF));
    driver->SetSdaOutPortAdr(2);
    driver->SdaLow();
    ASSERT_EQ(port.log.size(), 2u);
    EXPECT_EQ(port.log[0].port, 0x0001);
    EXPECT_EQ(port.log[1].port, 0x0001);
}

struct SampleCase {
    const char* name;
    std::uint8_t mask;
    bool inverted;
    std::uint8_t status;
    bool expected;
};

void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << c.name << ": mask " << int(c.mask) << (c.inverted ? " inverted" : " normal")
        << ", status " << int(c.status);
}

class SdaSampling : public ::testing::TestWithParam<SampleCase>, protected DriverFixture {};

TEST_P(SdaSampling, AllMaskBitsMustBeSetThenInversionApplies) {
    const SampleCase& c = GetParam();
    driver->SetSdaInPortAdr(1);
    driver->SetSdaInMask(c.mask);
    driver->SetSdaInInverted(c.inverted);
    port.Pin(0x379, c.status);
    EXPECT_EQ(driver->ReadSda(), c.expected);
    EXPECT_EQ(port.Reads(0x379), 1u) << "SDA is always read, mapped or not";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SdaSampling,
    ::testing::Values(SampleCase{"TwoBitsBothSet", 0x18, false, 0x18, true},
                      SampleCase{"TwoBitsOneSet", 0x18, false, 0x10, false},
                      SampleCase{"TwoBitsOneSetInverted", 0x18, true, 0x08, true},
                      SampleCase{"UnmappedReadsHigh", 0x00, false, 0x00, true},
                      SampleCase{"UnmappedInvertedReadsLow", 0x00, true, 0xFF, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Primitives, UnmappedSclReadsHighWithoutTouchingAPort) {
    driver->SetSclInMask(0);
    EXPECT_TRUE(driver->ReadScl());
    EXPECT_TRUE(port.log.empty());
    driver->SetSclInPortAdr(1);
    driver->SetSclInMask(0x08);
    port.Pin(0x379, 0x00);
    EXPECT_FALSE(driver->ReadScl());
    EXPECT_EQ(port.Reads(0x379), 1u);
}

TEST_F(Primitives, WithoutAPortNothingTouchesAnyRegister) {
    driver->SetPortAdr(0);
    EXPECT_EQ(driver->ReadPort0(), 0xFF);
    EXPECT_EQ(driver->ReadPort2(), 0xFF);
    driver->SetPortValue0(0x12);
    driver->SetPortValue2(0x34);
    driver->SdaLow();
    driver->SclHigh();
    driver->ReadSda();
    driver->ChargePumpTick();
    EXPECT_FALSE(driver->CheckBus());
    std::array<std::uint8_t, 4> data{};
    EXPECT_FALSE(driver->WriteBytes(0xA0, 0, 4, data));
    EXPECT_FALSE(driver->ReadBytes16(0xA0, 0, 4, data));
    EXPECT_FALSE(driver->ProbeAddress(0xA0));
    EXPECT_TRUE(port.log.empty());
}

TEST_F(Primitives, DirectRegistersWriteAndReadBack) {
    driver->SetPortValue0(0x5A);
    driver->SetPortValue2(0x0C);
    EXPECT_EQ(driver->ReadPort0(), 0x5A);
    EXPECT_EQ(driver->ReadPort2(), 0x0C);
    EXPECT_EQ(port.Writes(0x378), 1u);
    EXPECT_EQ(port.Writes(0x37A), 1u);
}

TEST_F(Primitives, PortChoiceFollowsTheLptTable) {
    port.lpt = {0x378, 0x278, 0, 0};
    driver->SetPortAdr(0x278);
    EXPECT_EQ(driver->Port(), TLptType::tlLPT2);
    driver->SetPortAdr(0x3BC);
    EXPECT_EQ(driver->Port(), TLptType::tlUserDefined);
    driver->SetPort(TLptType::tlUserDefined);
    EXPECT_EQ(driver->PortAdr(), 0x3BC) << "a typed address stays";
    driver->SetPort(TLptType::tlLPT1);
    EXPECT_EQ(driver->PortAdr(), 0x378);
    const int lookups = port.lptLookups;
    driver->SetPort(TLptType::tlLPT1);
    EXPECT_EQ(port.lptLookups, lookups) << "the same choice reads no table";
    driver->SetPort(TLptType::tlLPT3);
    EXPECT_EQ(driver->PortAdr(), 0);
    EXPECT_TRUE(port.log.empty()) << "choosing a port writes no register";
}

TEST_F(Primitives, FindingAnAddressTakesTheLowestMatchingIndex) {
    port.lpt = {0x378, 0, 0, 0};
    driver->SetPortAdr(0);
    EXPECT_EQ(driver->Port(), TLptType::tlLPT2) << "the first empty entry holds 0";
    port.lpt = {0, 0, 0, 0};
    driver->SetPortAdr(0);
    EXPECT_EQ(driver->Port(), TLptType::tlLPT1);
    port.lpt = {0x278, 0x378, 0x378, 0};
    driver->SetPortAdr(0x378);
    EXPECT_EQ(driver->Port(), TLptType::tlLPT2);
    EXPECT_EQ(driver->GetLptBase(4), 0);
}

TEST_F(Primitives, AfterLoadResolvesAStoredLptAndWritesFFToData) {
    port.lpt = {0x378, 0x278, 0, 0};
    driver->SetPort(TLptType::tlLPT2);
    port.lpt = {0x378, 0x3BC, 0, 0}; // another machine
    driver->SetInitialPortValue0(0x12);
    driver->AfterLoad();
    EXPECT_EQ(driver->PortAdr(), 0x3BC);
    EXPECT_EQ(port.Latch(0x3BC), 0xFF);
}

} // namespace
