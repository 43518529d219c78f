// The driver's line log: its bound, its switch, and how its writes and samples become line
// levels that the wire decoder reads as the bench's bus would show them.
#include "bus/LineLog.h"
#include "bus/LoggedLevels.h"
#include "bus/TPI2C.h"
#include "support/FakePorts.h"
#include "wire/WireDecoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrin::bus {
namespace {

using platform::LineChange;

/// A log whose clock says what the test last set.
struct ScriptedLog {
    explicit ScriptedLog(std::size_t capacity) : log(capacity, [this] { return now; }) {}
    std::int64_t now = 0;
    LineLog log;
};

TEST(LineLogRing, KeepsTheLatestEventsInOrderAndCountsTheDropped) {
    ScriptedLog s(4);
    s.log.SetEnabled(true);
    for (int i = 0; i < 6; ++i) {
        s.now = i * 100;
        s.log.Record(LoggedLine::Sda, false, i % 2 == 0);
    }
    const std::vector<LineEvent> events = s.log.Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events.front().timeNs, 200);
    EXPECT_EQ(events.back().timeNs, 500);
    EXPECT_EQ(s.log.Size(), 4u);
    EXPECT_EQ(s.log.Dropped(), 2u);
}

TEST(LineLogRing, RecordsNothingWhileOffAndStartsEmptyWhenSwitchedOn) {
    ScriptedLog s(8);
    s.log.Record(LoggedLine::Scl, false, false);
    EXPECT_EQ(s.log.Size(), 0u);
    s.log.SetEnabled(true);
    s.log.Record(LoggedLine::Scl, false, false);
    s.log.SetEnabled(false);
    s.log.Record(LoggedLine::Scl, false, true);
    ASSERT_EQ(s.log.Events().size(), 1u); // kept after switching off
    s.log.SetEnabled(true);
    EXPECT_EQ(s.log.Size(), 0u);
}

TEST(LineLogInTheDriver, RecordsEachWriteAndSampleOnTheDriversClock) {
    testing::RecordingPort port;
    testing::SteppingTicks ticks;
    platform::Beeper beeper;
    testing::CountingPump pump;
    testing::SteppingClock clock(1000);
    TPI2C driver({port, ticks, beeper, pump, &clock});
    driver.SetSignalMap(platform::kPhilipsStandardMap);
    driver.SetDelayCount(0);
    EXPECT_FALSE(driver.Log().Enabled());
    driver.SdaLow();
    EXPECT_EQ(driver.Log().Size(), 0u);

    driver.Log().SetEnabled(true);
    driver.SdaLow();
    driver.SclLow();
    driver.ReadSda(); // the status register reads FF: SDA in, inverted, reads low
    const std::vector<LineEvent> events = driver.Log().Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].line, LoggedLine::Sda);
    EXPECT_FALSE(events[0].sampled);
    EXPECT_FALSE(events[0].level);
    EXPECT_EQ(events[1].line, LoggedLine::Scl);
    EXPECT_TRUE(events[2].sampled);
    // The times are the driver's clock's: its steps, in order, none past its last reading.
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].timeNs % 1000, 0);
        if (i > 0) {
            EXPECT_GT(events[i].timeNs, events[i - 1].timeNs);
        }
    }
    EXPECT_LE(events.back().timeNs, clock.NowNs());
}

/// Log events one microsecond apart.
class Levels : public ::testing::Test {
  protected:
    void Write(LoggedLine line, bool level) { Add(line, false, level); }
    void Sample(LoggedLine line, bool level) { Add(line, true, level); }
    void Add(LoggedLine line, bool sampled, bool level) {
        events.push_back({t += 1000, line, sampled, level});
    }
    std::vector<LineChange> Changes() { return LoggedLevels().Feed(events).lines; }

    std::int64_t t = 0;
    std::vector<LineEvent> events;
};

constexpr auto Sda = LoggedLine::Sda;
constexpr auto Scl = LoggedLine::Scl;

TEST_F(Levels, WritesMoveTheLinesAndAgreeingSamplesAddNothing) {
    Write(Sda, false); // 1 us: start
    Write(Scl, false); // 2 us
    Sample(Sda, false);
    Write(Sda, true); // 4 us
    const std::vector<LineChange> c = Changes();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_TRUE(c[0].IsStart());
    EXPECT_EQ(c[0].timeNs, 1000);
    EXPECT_TRUE(c[1].IsClockFall());
    EXPECT_EQ(c[2], (LineChange{4000, true, false, true, false}));
}

TEST_F(Levels, AnAcknowledgeHoldsSdaLowFromTheRelease) {
    Write(Sda, false); // S at 1 us
    Write(Scl, false); // 2 us
    Write(Sda, true);  // 3 us: released for the acknowledge, but the device holds it
    Write(Scl, true);  // 4 us
    Sample(Scl, true);
    Sample(Sda, false); // 6 us: acknowledged
    Write(Scl, false);  // 7 us
    const std::vector<LineChange> c = Changes();
    // SDA never rose: the release is gone and the clock pulse shows SDA low throughout.
    ASSERT_EQ(c.size(), 4u);
    EXPECT_TRUE(c[0].IsStart());
    EXPECT_TRUE(c[1].IsClockFall());
    EXPECT_EQ(c[2], (LineChange{4000, false, true, false, true}));
    EXPECT_EQ(c[3], (LineChange{7000, false, false, false, true}));
}

TEST_F(Levels, ABitADeviceSendsShowsFromTheClockFallBeforeIt) {
    Write(Sda, false); // S at 1 us
    Write(Scl, false); // 2 us
    Write(Sda, true);  // 3 us: handed to the device, which sends 1
    Write(Scl, true);  // 4 us
    Sample(Sda, true);
    Write(Scl, false); // 6 us: the device moves SDA to 0 now
    Write(Scl, true);  // 7 us
    Sample(Sda, false);
    Write(Scl, false); // 9 us
    const std::vector<LineChange> c = Changes();
    ASSERT_EQ(c.size(), 8u); // S, fall, SDA up, rise, fall, SDA down, rise, fall
    EXPECT_EQ(c[4], (LineChange{6000, true, false, false, true}));
    EXPECT_EQ(c[5], (LineChange{6000, false, false, true, false})); // right after the fall
    EXPECT_EQ(c[6], (LineChange{7000, false, true, false, true}));
}

TEST_F(Levels, AHeldClockRisesWhenItIsFirstReadHigh) {
    Write(Sda, false); // S at 1 us
    Write(Scl, false); // 2 us
    Write(Scl, true);  // 3 us, but a device holds it
    Sample(Scl, false);
    Sample(Scl, false);
    Sample(Scl, true); // 6 us
    const std::vector<LineChange> c = Changes();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[2], (LineChange{6000, false, true, false, true}));
    // The low phase lasts from the fall to the first high reading.
    const wire::WireDecoding decoding = wire::DecodeWire(c);
    ASSERT_EQ(decoding.timing.size(), 2u);
    EXPECT_EQ(decoding.timing[1].parameter, platform::TimingParameter::tLOW);
    EXPECT_EQ(decoding.timing[1].DurationNs(), 4000);
}

TEST_F(Levels, TheChargePumpBitIsKeptApart) {
    Write(LoggedLine::ChargePump, true);
    Write(LoggedLine::ChargePump, true);
    Write(LoggedLine::ChargePump, false);
    const LoggedLevels::Piece piece = LoggedLevels().Feed(events);
    EXPECT_TRUE(piece.lines.empty());
    EXPECT_EQ(piece.chargePump, (std::vector<ChargePumpChange>{{1000, true}, {3000, false}}));
}

} // namespace
} // namespace kestrin::bus
