// Delay calibration on a scripted clock, and the charge-pump tick.
#include "DriverFixture.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

using kestrin::testing::DriverFixture;
using kestrin::testing::ScriptedClock;
using kestrin::testing::ScriptedTicks;

namespace {

/// The four clock reads of one measuring round: start, end of the empty loop, start and end
/// of the full loop.
void AddRound(std::vector<std::uint32_t>& script, std::uint32_t empty, std::uint32_t full) {
    script.insert(script.end(), {0, empty, 1000, 1000 + full});
}

class Calibration : public ::testing::Test, protected DriverFixture {
  protected:
    void Calibrate(const std::vector<std::uint32_t>& script) {
        ScriptedTicks scripted(script);
        kestrin::bus::TPI2C calibrated({port, scripted, beeper, pump});
        reads = scripted.reads;
        result = calibrated.DelayCount();
    }
    int reads = 0;
    std::int32_t result = 0;
};

TEST_F(Calibration, ExactlyThreeHundredMillisecondsRepeatsAndThreeHundredOneEnds) {
    std::vector<std::uint32_t> script;
    AddRound(script, 0, 100);
    AddRound(script, 0, 300);
    AddRound(script, 1, 301);
    AddRound(script, 1, 900); // must not be reached
    Calibrate(script);
    EXPECT_EQ(reads, 12);
    // N = 8: X = 300 000 µs, Y = 60 000 periods, 8 / 60 000 rounds to 0, plus 1.
    EXPECT_EQ(result, 1);
}

TEST_F(Calibration, ResultIsRoundsPerFiveMicrosecondsPlusOne) {
    // Twenty rounds: N = 2^20. 1 048 576 rounds in 300 ms are 17.476 rounds per 5 µs.
    std::vector<std::uint32_t> script;
    for (int i = 0; i < 19; ++i)
        AddRound(script, 0, 200);
    AddRound(script, 10, 310);
    Calibrate(script);
    EXPECT_EQ(reads, 80);
    EXPECT_EQ(result, 18);
}

TEST_F(Calibration, LargeCountsDoNotOverflow) {
    // N = 2^32 rounds in 600 ms: a 32-bit N would have wrapped on the way there.
    std::vector<std::uint32_t> script;
    for (int i = 0; i < 30; ++i)
        AddRound(script, 0, 10);
    AddRound(script, 0, 300);
    AddRound(script, 0, 600);
    Calibrate(script);
    // 2^32 / 120 000 = 35 791.4
    EXPECT_EQ(result, 35792);
}

TEST_F(Calibration, AFinalRoundSlowerThanTheOneBeforeIsMeasuredAgain) {
    // N = 2^19 ran at 200 ms; N = 2^20 took 440 ms, 10 % slower per round: the processor was
    // taken away. The second measurement, 402 ms, is in line and counts.
    std::vector<std::uint32_t> script;
    for (int i = 0; i < 19; ++i)
        AddRound(script, 0, 200);
    AddRound(script, 0, 440);
    AddRound(script, 0, 402);
    AddRound(script, 0, 999); // must not be reached
    Calibrate(script);
    EXPECT_EQ(reads, 84);
    // 2^20 / (402 000 / 5) = 13.04; the disturbed round alone would have given 12 + 1.
    EXPECT_EQ(result, 14);
}

TEST_F(Calibration, AClockThatDidNotAdvanceBetweenTheLoopsCountsTheFullLoop) {
    std::vector<std::uint32_t> script;
    AddRound(script, 400, 400);
    Calibrate(script);
    EXPECT_EQ(reads, 4);
    // N = 2: the full loop's 400 ms count, 2 / 80 000 rounds to 0, plus 1.
    EXPECT_EQ(result, 1);
}

TEST_F(Calibration, AClockThatDidNotAdvanceAfterManyRoundsStillGivesTheRate) {
    // N = 2^20: the empty loop took as long as the full one, so the full loop's 400 ms count.
    std::vector<std::uint32_t> script;
    for (int i = 0; i < 19; ++i)
        AddRound(script, 0, 200);
    AddRound(script, 400, 400);
    Calibrate(script);
    EXPECT_EQ(reads, 80);
    // 2^20 / (400 000 / 5) = 13.1; the 0 ms difference taken as 1 ms would give 5 244.
    EXPECT_EQ(result, 14);
}

/// The real clock, with every read it gives kept.
class RecordedClock final : public kestrin::platform::TickCounter {
  public:
    std::uint32_t NowMs() override { return reads.emplace_back(clock.NowMs()); }
    std::vector<std::uint32_t> reads;

  private:
    kestrin::platform::SteadyTickCounter clock;
};

TEST_F(Calibration, TheRealClockEndsOnTheFirstFullLoopOverThreeHundredMilliseconds) {
    RecordedClock clock;
    kestrin::bus::TPI2C real({port, clock, beeper, pump});
    ASSERT_EQ(clock.reads.size() % 4, 0u);
    const std::size_t rounds = clock.reads.size() / 4;
    std::size_t firstLong = rounds;
    for (std::size_t r = 0; r < rounds && firstLong == rounds; ++r) {
        if (clock.reads[r * 4 + 3] - clock.reads[r * 4 + 2] > 300) firstLong = r;
    }
    ASSERT_LT(firstLong, rounds);
    // At most two measurements again after it, for a disturbed final round.
    EXPECT_LE(rounds - firstLong - 1, 2u);
    // Any machine that runs this suite does far more than one round in 5 µs.
    EXPECT_GT(real.DelayCount(), 1);
}

/// A driver calibrated on a scripted clock to 2^20 rounds in 300 ms, 286.1 ns a round:
/// DelayCount 18, whose rounds took 5 149.8 ns. Its delays are held on a scripted clock.
class DelayFloor : public ::testing::Test, protected DriverFixture {
  protected:
    DelayFloor() {
        std::vector<std::uint32_t> script;
        for (int i = 0; i < 19; ++i)
            AddRound(script, 0, 200);
        AddRound(script, 10, 310);
        ticks = std::make_unique<ScriptedTicks>(script);
        floored = std::make_unique<kestrin::bus::TPI2C>(
            kestrin::bus::TPI2CServices{port, *ticks, beeper, pump, &clock});
    }
    /// One delay with the clock answering `script`; how many times the delay read it.
    int ReadsOfOneDelay(std::vector<std::int64_t> script) {
        clock.Script(std::move(script));
        floored->BusDelay();
        return clock.reads;
    }

    ScriptedClock clock;
    std::unique_ptr<ScriptedTicks> ticks;
    std::unique_ptr<kestrin::bus::TPI2C> floored;
};

TEST_F(DelayFloor, ALoopThatRanFastIsLengthenedToTheFloor) {
    ASSERT_EQ(floored->DelayCount(), 18);
    // Start at 1000 ns; the loop ends after 100 ns; the wait reads on until 5 150 ns have passed.
    EXPECT_EQ(ReadsOfOneDelay({1000, 1100, 3000, 6149, 6150, 9000}), 5);
}

TEST_F(DelayFloor, ALoopThatRanSlowIsNotLengthened) {
    EXPECT_EQ(ReadsOfOneDelay({1000, 7000, 9000}), 2);
    EXPECT_EQ(ReadsOfOneDelay({0, 5150, 9000}), 2) << "exactly the floor is long enough";
}

TEST_F(DelayFloor, DelayCountZeroOrBelowReadsNoClock) {
    for (const std::int32_t count : {0, -1}) {
        floored->SetDelayCount(count);
        EXPECT_EQ(ReadsOfOneDelay({0, 0, 0}), 0) << count;
        floored->SdaHigh();
        floored->SclLow();
        floored->ReadSda();
        EXPECT_EQ(clock.reads, 0) << "line operations at " << count;
    }
}

TEST_F(DelayFloor, ATypedCountGetsAFloorInProportion) {
    floored->SetDelayCount(36); // 10 299.7 ns
    EXPECT_EQ(ReadsOfOneDelay({0, 10, 10299, 10300, 20000}), 4);
    floored->SetDelayCount(9); // 2 574.9 ns
    EXPECT_EQ(ReadsOfOneDelay({0, 10, 2574, 2575, 20000}), 4);
}

TEST_F(DelayFloor, ACalibrationClockThatTellsNoRoundTimeGivesNoFloor) {
    // The fixture's stepping clock tells no round time (its two loops take the same time), so
    // after this calibration the loop alone times the delay, as without a floor.
    kestrin::testing::SteppingTicks stepping;
    kestrin::bus::TPI2C driver({port, stepping, beeper, pump, &clock});
    ASSERT_EQ(driver.DelayCount(), 1);
    clock.Script({0, 0, 0});
    driver.BusDelay();
    EXPECT_EQ(clock.reads, 0);
}

/// A calibration whose final round the processor was taken from: its finals, after 19 rounds
/// of 2^19 in 200 ms, the count they give and the floor that count's rounds took in the
/// measurement that counted.
struct DisturbedCase {
    const char* name;
    std::vector<std::uint32_t> finals; ///< full-loop ms of the final round and its retries
    std::int32_t count;
    std::int64_t floorNs;
};

void PrintTo(const DisturbedCase& c, std::ostream* os) {
    *os << c.name;
}

class DisturbedCalibration : public ::testing::TestWithParam<DisturbedCase>,
                             protected DriverFixture {};

TEST_P(DisturbedCalibration, TheFloorIsTheTimeOfTheMeasurementThatCounted) {
    const DisturbedCase& c = GetParam();
    std::vector<std::uint32_t> script;
    for (int i = 0; i < 19; ++i)
        AddRound(script, 0, 200);
    for (const std::uint32_t full : c.finals)
        AddRound(script, 0, full);
    ScriptedTicks ticks(script);
    ScriptedClock clock;
    kestrin::bus::TPI2C driver({port, ticks, beeper, pump, &clock});
    ASSERT_EQ(driver.DelayCount(), c.count);
    // A loop that ran fast is held until exactly the floor, whatever the count came out as:
    // so delays stay about 5 µs also when the calibration fell into a slow moment.
    clock.Script({0, 10, c.floorNs - 1, c.floorNs, 99999999});
    driver.BusDelay();
    EXPECT_EQ(clock.reads, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisturbedCalibration,
    ::testing::Values(
        // The retry ran in line (402 ms): 14 rounds of 383.4 ns; the disturbed 440 ms would
        // have given a floor of 5 875 ns.
        DisturbedCase{"RetryInLine", {440, 402}, 14, 5368},
        // Disturbed all three times: too few rounds (13 of 419.6 ns), still a 5 µs floor.
        DisturbedCase{"DisturbedEachTime", {440, 440, 440}, 13, 5456}),
    [](const auto& info) { return std::string(info.param.name); });

class ChargePump : public ::testing::Test, protected DriverFixture {};

TEST_F(ChargePump, TickTogglesTheMaskedBitWhateverItsLevel) {
    port.SetLatch(0x378, 0xFE);
    driver->ChargePumpTick();
    EXPECT_EQ(port.Latch(0x378), 0xFF);
    driver->ChargePumpTick();
    EXPECT_EQ(port.Latch(0x378), 0xFE);
    driver->SetChargePumpPortAdr(2);
    driver->SetChargePumpMask(0x04);
    driver->SetChargePumpInverted(true); // plays no part
    port.SetLatch(0x37A, 0x00);
    driver->ChargePumpTick();
    EXPECT_EQ(port.Latch(0x37A), 0x04);
}

TEST_F(ChargePump, MaskZeroTouchesNoPortButStillRaisesOnPollWithTheDriver) {
    driver->SetChargePumpMask(0);
    kestrin::bus::TPI2C* sender = nullptr;
    int polls = 0;
    driver->OnPoll = [&](kestrin::bus::TPI2C* s) {
        sender = s;
        ++polls;
    };
    driver->ChargePumpTick();
    EXPECT_TRUE(port.log.empty());
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(sender, driver.get());
}

TEST_F(ChargePump, TheTimerTicksWhileEventsAreServed) {
    int polls = 0;
    driver->OnPoll = [&](kestrin::bus::TPI2C*) { ++polls; };
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(polls, 3);
}

} // namespace
