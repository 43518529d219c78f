// The bus check, cancel, the clock-stretch wait and the command-word runner on fakes.
#include "DriverFixture.h"

#include <gtest/gtest.h>

using kestrin::bus::bcAck;
using kestrin::bus::bcRead;
using kestrin::bus::bcStart;
using kestrin::bus::bcStop;
using kestrin::bus::ClockWait;
using kestrin::bus::TBusCmd;
using kestrin::bus::TPI2C;
using kestrin::platform::TextStatusLabel;
using kestrin::testing::DriverFixture;
using kestrin::testing::SteppingClock;

namespace {

/// Philips wiring reads both lines back on the status register: bit 7 SDA, bit 3 SCL.
class PhilipsDriver : public DriverFixture {
  protected:
    PhilipsDriver() { driver->SetSignalMap(kestrin::platform::kPhilipsStandardMap); }
    void LinesRead(bool sda, bool scl) {
        port.Pin(0x379, static_cast<std::uint8_t>((sda ? 0x80 : 0) | (scl ? 0x08 : 0) | 0x77));
    }
};

struct CheckCase {
    const char* name;
    bool sda;
    bool scl;
    std::int16_t beepCount;
    const char* text;
    int beeps;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name << ": SDA " << (c.sda ? "high" : "low") << ", SCL " << (c.scl ? "high" : "low")
        << ", beep count " << c.beepCount;
}

class CheckBusCases : public ::testing::TestWithParam<CheckCase>, protected PhilipsDriver {};

TEST_P(CheckBusCases, WritesTheStatusAndBeeps) {
    const CheckCase& c = GetParam();
    TextStatusLabel label;
    label.SetCaption("old");
    driver->SetErrorLabel(&label);
    driver->SetBeepCount(c.beepCount);
    LinesRead(c.sda, c.scl);
    EXPECT_EQ(driver->CheckBus(), c.sda && c.scl);
    EXPECT_EQ(label.Caption(), c.text);
    EXPECT_EQ(beeper.Count(), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckBusCases,
    ::testing::Values(CheckCase{"Idle", true, true, 0, "I2C ok.", 0},
                      CheckCase{"SdaLow", false, true, 0, "I2C Error:SDA low ", 2},
                      CheckCase{"SclLow", true, false, 0, "I2C Error:SCL low ", 2},
                      CheckCase{"BothLow", false, false, 0, "I2C Error:SDA low SCL low ", 2},
                      CheckCase{"BeepCountMinusOne", false, true, -1, "I2C Error:SDA low ", 1},
                      CheckCase{"BeepCountMinusTwo", false, true, -2, "I2C Error:SDA low ", 0},
                      CheckCase{"BeepCountThree", false, true, 3, "I2C Error:SDA low ", 5},
                      CheckCase{"BeepCountWraps", false, true, 32767, "I2C Error:SDA low ", 0}),
    [](const auto& info) { return std::string(info.param.name); });

class Engine : public ::testing::Test, protected PhilipsDriver {};

TEST_F(Engine, CheckWithoutALabelFailsSilently) {
    LinesRead(false, false);
    EXPECT_FALSE(driver->CheckBus());
    EXPECT_EQ(beeper.Count(), 0);
}

TEST_F(Engine, CheckRestoresBothInitialValuesAndReleasesTheLines) {
    LinesRead(true, true);
    driver->SetInitialPortValue0(0x7E);
    driver->SetInitialPortValue2(0x00);
    port.SetLatch(0x378, 0x00);
    ASSERT_TRUE(driver->CheckBus());
    // SDA released means data bit 7 cleared (inverted); SCL released sets control bit 3.
    EXPECT_EQ(port.Latch(0x378), 0x7E);
    EXPECT_EQ(port.Latch(0x37A), 0x08);
    ASSERT_GE(port.log.size(), 2u);
    EXPECT_EQ(port.log[0], (kestrin::testing::RecordingPort::Access{true, 0x378, 0x7E}));
    EXPECT_EQ(port.log[1], (kestrin::testing::RecordingPort::Access{true, 0x37A, 0x00}));
}

TEST_F(Engine, AfterCancelNoAcknowledgeCountsAndSdaIsNotSampledUntilTheNextCheck) {
    LinesRead(false, true); // SDA low: every byte would be acknowledged
    driver->CancelTransfer();
    const std::size_t before = port.Reads(0x379);
    EXPECT_FALSE(driver->SendByte(0xA0));
    // Only the SCL wait samples the status register: nine clocks, one sample each.
    EXPECT_EQ(port.Reads(0x379) - before, 9u);
    LinesRead(true, true);
    ASSERT_TRUE(driver->CheckBus());
    LinesRead(false, true);
    EXPECT_TRUE(driver->SendByte(0xA0));
}

TEST_F(Engine, StretchedClockWaitsAndPumpsAfter30000LowSamplesUntilCancelled) {
    LinesRead(true, true);
    ASSERT_TRUE(driver->CheckBus());
    LinesRead(true, false);
    pump.onPump = [this] { driver->CancelTransfer(); };
    const std::size_t before = port.Reads(0x379);
    driver->SclHigh();
    EXPECT_EQ(pump.count, 1);
    // One write's read-modify-write of the control register, then 30 000 low samples of the
    // status register before the pump, and one more that sees the cancel.
    EXPECT_EQ(port.Reads(0x379) - before, 30001u);
}

TEST_F(Engine, WithoutSclSenseTheClockIsNeverWaitedFor) {
    driver->SetSclInMask(0);
    LinesRead(true, false);
    ASSERT_TRUE(driver->CheckBus());
    driver->SclHigh();
    EXPECT_EQ(pump.count, 0);
}

/// How a clock wait ends, on a driver whose clock moves on by 1 ms at every read.
struct ClockWaitCase {
    const char* name;
    bool sclSense;        ///< the map reads SCL back
    bool sclReadsHigh;    ///< what the status register says about SCL
    bool armed;           ///< a bus check ran (and nothing cancelled since)
    std::int32_t limitMs; ///< the stretch limit; 0: none
    bool cancelInPump;    ///< the first pump of the wait cancels
    ClockWait ends;
    bool clockHeld; ///< ClockHeld() afterwards
};

void PrintTo(const ClockWaitCase& c, std::ostream* os) {
    *os << c.name;
}

class ClockWaitCases : public ::testing::TestWithParam<ClockWaitCase>, protected PhilipsDriver {};

TEST_P(ClockWaitCases, SclHighSaysHowTheWaitEnded) {
    const ClockWaitCase& c = GetParam();
    SteppingClock clock(1000000);
    TPI2C timed({port, ticks, beeper, pump, &clock});
    timed.SetSignalMap(kestrin::platform::kPhilipsStandardMap);
    timed.SetDelayCount(0);
    if (!c.sclSense) timed.SetSclInMask(0);
    timed.SetStretchLimitMs(c.limitMs);
    LinesRead(true, true);
    if (c.armed) {
        ASSERT_TRUE(timed.CheckBus());
    }
    if (c.cancelInPump) pump.onPump = [&timed] { timed.CancelTransfer(); };
    LinesRead(true, c.sclReadsHigh);
    EXPECT_EQ(timed.SclHigh(), c.ends);
    EXPECT_EQ(timed.ClockHeld(), c.clockHeld);
    EXPECT_EQ(timed.BusActive(), c.armed && c.ends == ClockWait::High);
    // The next bus check starts the next operation clear.
    LinesRead(true, true);
    ASSERT_TRUE(timed.CheckBus());
    EXPECT_FALSE(timed.ClockHeld());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClockWaitCases,
    ::testing::Values(
        ClockWaitCase{"SclRises", true, true, true, 5, false, ClockWait::High, false},
        ClockWaitCase{"NoSenseLineNeverWaits", false, false, true, 5, false, ClockWait::High,
                      false},
        ClockWaitCase{"NotArmedSamplesOnce", true, false, false, 0, false, ClockWait::Cancelled,
                      false},
        ClockWaitCase{"CancelledInTheWait", true, false, true, 0, true, ClockWait::Cancelled,
                      false},
        // 1 ms a clock read: the first low sample starts the count, the sixth read passes 5 ms.
        ClockWaitCase{"HeldPastTheLimit", true, false, true, 5, false, ClockWait::Held, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Engine, FailedCheckLeavesTheCommandWordsAsCopiesWithTheirAckBits) {
    LinesRead(false, true);
    const std::array<TBusCmd, 3> cmds{bcStart | 0xA1 | bcAck, bcRead | 0xFF,
                                      bcRead | bcStop | 0xFF};
    std::array<TBusCmd, 3> results{};
    driver->ExecuteCommands(3, cmds, results);
    EXPECT_EQ(results, cmds);
}

TEST_F(Engine, CountsBeyondTheArraysAreRefusedWithoutBusTraffic) {
    LinesRead(true, true);
    std::array<std::uint8_t, 2> data{};
    EXPECT_FALSE(driver->WriteBytes(0xA0, 0, 3, data));
    EXPECT_FALSE(driver->ReadBytes(0xA0, 0, 3, data));
    const std::array<TBusCmd, 2> cmds{bcStart | 0xA0, bcStop | 0x00};
    std::array<TBusCmd, 2> results{7, 7};
    driver->ExecuteCommands(3, cmds, results);
    EXPECT_EQ(results, (std::array<TBusCmd, 2>{7, 7}));
    EXPECT_TRUE(port.log.empty());
}

TEST_F(Engine, NegativeDelayCountDelaysAsZero) {
    driver->SetDelayCount(-1);
    LinesRead(true, true);
    EXPECT_TRUE(driver->CheckBus()); // would take hours with 2^32 - 1 rounds per delay
}

} // namespace
