// Delay calibration on a scripted clock, and the charge-pump tick.
#include "DriverFixture.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

using kestrin::testing::DriverFixture;
using kestrin::testing::RecordingPort;
using kestrin::testing::ScriptedClock;
using kestrin::testing::ScriptedTicks;

namespace {

/// The four clock reads of one measuring round: start, end of the empty loop, start and end
/// of the full loop.
void AddRound(std::vector<std::uint32_t>& script, std::uint32_t empty, std::uint32_t full) {
    script.insert(script.end(), {0, empty, 1000, 1000 + full});
}

/// A calibration on a scripted clock: `lead` rounds whose loops took `leadMs` (empty 0 ms),
/// then the rounds of `finals`; how many clock reads it took and the count it gave.
struct CalibrationCase {
    const char* name;
    int lead;
    std::uint32_t leadMs;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> finals; ///< empty and full loop ms
    int reads;
    std::int32_t count;
    std::uint32_t lastSide; ///< sqrt(N) of the final measurement
};

void PrintTo(const CalibrationCase& c, std::ostream* os) {
    *os << c.name;
}

/// The rounds the counting loop was asked for at its last call.
std::uint32_t gLastRounds = 0;

/// Counts the rounds instead of running them: on a scripted clock the loop's time counts for
/// nothing, and the largest case would spin through 2^33 rounds.
void CountingLoop(std::uint32_t rounds) {
    gLastRounds = rounds;
}

class Calibration : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(Calibration, CountsRoundsPerFiveMicrosecondsPlusOne) {
    const CalibrationCase& c = GetParam();
    std::vector<std::uint32_t> script;
    for (int i = 0; i < c.lead; ++i)
        AddRound(script, 0, c.leadMs);
    for (const auto& [empty, full] : c.finals)
        AddRound(script, empty, full);
    ScriptedTicks scripted(script);
    gLastRounds = 0;
    const kestrin::bus::DelayCalibration calibration =
        kestrin::bus::CalibrateDelayLoop(scripted, CountingLoop);
    EXPECT_EQ(scripted.reads, c.reads);
    EXPECT_EQ(calibration.delayCount, c.count);
    // The last loop ran the inner rounds of the measurement that ended it, sqrt(N) of them.
    EXPECT_EQ(gLastRounds, c.lastSide);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Calibration,
    ::testing::Values(
        // N = 8 ends it (its round after 900 is never read): X = 300 000 µs, Y = 60 000
        // periods, 8 / 60 000 rounds to 0, plus 1.
        CalibrationCase{"ExactlyThreeHundredMsRepeatsAndThreeHundredOneEnds",
                        0,
                        0,
                        {{0, 100}, {0, 300}, {1, 301}, {1, 900}},
                        12,
                        1,
                        3},
        // Twenty rounds: N = 2^20. 1 048 576 rounds in 300 ms are 17.476 rounds per 5 µs.
        CalibrationCase{"RoundsPerFiveMicroseconds", 19, 200, {{10, 310}}, 80, 18, 1024},
        // N = 2^32 rounds in 600 ms (2^32 / 120 000 = 35 791.4): a 32-bit N would have wrapped
        // on the way there.
        CalibrationCase{
            "LargeCountsDoNotOverflow", 30, 10, {{0, 300}, {0, 600}}, 128, 35792, 65536},
        // N = 2^19 ran at 200 ms; N = 2^20 took 440 ms, 10 % slower per round: the processor
        // was taken away. The second measurement, 402 ms, is in line and counts (its round
        // after 999 is never read): 2^20 / (402 000 / 5) = 13.04, where the disturbed round
        // alone would have given 12 + 1.
        CalibrationCase{"AFinalRoundSlowerThanTheOneBeforeIsMeasuredAgain",
                        19,
                        200,
                        {{0, 440}, {0, 402}, {0, 999}},
                        84,
                        14,
                        1024},
        // N = 2: the full loop's 400 ms count, 2 / 80 000 rounds to 0, plus 1.
        CalibrationCase{
            "AClockThatDidNotAdvanceBetweenTheLoopsCountsTheFullLoop", 0, 0, {{400, 400}}, 4, 1, 1},
        // N = 2^20: the empty loop took as long as the full one, so the full loop's 400 ms
        // count: 2^20 / (400 000 / 5) = 13.1; the 0 ms difference taken as 1 ms would give
        // 5 244.
        CalibrationCase{"AClockThatDidNotAdvanceAfterManyRoundsStillGivesTheRate",
                        19,
                        200,
                        {{400, 400}},
                        80,
                        14,
                        1024}),
    [](const auto& info) { return std::string(info.param.name); });

/// The real clock, with every read it gives kept.
class RecordedClock final : public kestrin::platform::TickCounter {
  public:
    std::uint32_t NowMs() override { return reads.emplace_back(clock.NowMs()); }
    std::vector<std::uint32_t> reads;

  private:
    kestrin::platform::SteadyTickCounter clock;
};

class RealCalibration : public ::testing::Test, protected DriverFixture {};

TEST_F(RealCalibration, EndsOnTheFirstFullLoopOverThreeHundredMilliseconds) {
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

class GivenCalibration : public ::testing::Test, protected DriverFixture {};

TEST_F(GivenCalibration, IsTakenWithoutReadingTheTickCounterAndGivesItsFloor) {
    ScriptedTicks untouched({});
    ScriptedClock clock;
    kestrin::bus::TPI2CServices services{port, untouched, beeper, pump, &clock};
    // 18 rounds of 286.1 ns: 5 149.8 ns, so the floor is 5 150 ns.
    services.calibration = kestrin::bus::DelayCalibration{18, 286.1};
    kestrin::bus::TPI2C given(services);
    EXPECT_EQ(untouched.reads, 0);
    EXPECT_EQ(given.DelayCount(), 18);
    clock.Script({1000, 1100, 6149, 6150, 9000});
    given.BusDelay();
    EXPECT_EQ(clock.reads, 4);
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

// The tick toggles from what the driver last wrote to the register, as every line write does.
TEST_F(ChargePump, TickTogglesTheMaskedBitWhateverItsLevel) {
    driver->SetPortValue0(0xFE);
    port.log.clear();
    driver->ChargePumpTick();
    EXPECT_EQ(port.log, (std::vector<RecordingPort::Access>{{true, 0x378, 0xFF}}))
        << "one write, no read of a register the driver wrote";
    EXPECT_EQ(port.Latch(0x378), 0xFF);
    driver->ChargePumpTick();
    EXPECT_EQ(port.Latch(0x378), 0xFE);
    driver->SetChargePumpPortAdr(2);
    driver->SetChargePumpMask(0x04);
    driver->SetChargePumpInverted(true); // plays no part
    driver->SetPortValue2(0x00);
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

/// A driver on the delay loop whose every delay reads its clock exactly twice (a floor of 1 ns
/// on a clock that steps by 10), so the clock's reads count the delays.
struct CountedDelays {
    CountedDelays() {
        kestrin::bus::TPI2CServices services{port, ticks, beeper, pump, &clock};
        services.calibration = kestrin::bus::DelayCalibration{1, 1.0};
        driver = std::make_unique<kestrin::bus::TPI2C>(services);
        driver->SetSignalMap(kestrin::platform::kPhilipsStandardMap);
        port.Pin(0x379, 0xFF); // SCL reads high at once
        driver->CheckBus();    // arms the acknowledge's sample
        driver->SclLow();
        clock.reads = 0;
        port.log.clear();
    }
    int Delays() {
        const int n = clock.reads / 2;
        clock.reads = 0;
        return n;
    }
    RecordingPort port;
    kestrin::testing::SteppingTicks ticks;
    kestrin::platform::Beeper beeper;
    kestrin::testing::CountingPump pump;
    kestrin::testing::SteppingClock clock{10};
    std::unique_ptr<kestrin::bus::TPI2C> driver;
};

// Three delays a bit, nine bits a byte: the acknowledge is sampled in the delay SCL's rise
// already has, and a read's bit-start writes that move no line wait for nothing.
TEST(DelayCounts, ABytePassesInTwentySevenDelaysEitherWay) {
    CountedDelays c;
    c.driver->SendByte(0xA5);
    EXPECT_EQ(c.Delays(), 27);
    c.driver->ReceiveByte(false);
    EXPECT_EQ(c.Delays(), 27);
    c.driver->ReceiveByte(true);
    EXPECT_EQ(c.Delays(), 27);
}

// The lines' register is written and never read back: per sent bit SDA, SCL up, SCL sampled,
// SCL down; the ninth bit samples SDA besides.
TEST(DelayCounts, ASentBitIsFourPortAccesses) {
    CountedDelays c;
    c.driver->SendByte(0xA5);
    EXPECT_EQ(c.port.log.size(), 8u * 4u + 5u);
    EXPECT_EQ(c.port.Reads(0x378), 0u);
    EXPECT_EQ(c.port.Reads(0x37A), 0u);
}

} // namespace
