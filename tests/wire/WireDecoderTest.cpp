// The wire decoder on the bench's own bus levels: what it reads from the lines, the timing of
// each phase against the one set of standard-mode limits, and the clock rate.
#include "WireRun.h"

#include "backend/BenchWireSource.h"
#include "sim/Stretcher.h"
#include "wire/DriverWireSource.h"
#include "wire/WireDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace kestrin::wire {
namespace {

using platform::TimingParameter;
using testing::BenchRig;
using testing::SteppingBenchClock;

std::string Labels(const WireDecoding& decoding) {
    std::string text;
    for (const WireEvent& e : decoding.events)
        text += (text.empty() ? "" : " ") + e.Label();
    return text;
}

/// The events in the bench transcript's notation: "S A0+ 00+ Sr A1+ 12+ 34- P".
std::string TranscriptForm(const WireDecoding& decoding) {
    std::string text;
    for (const WireEvent& e : decoding.events) {
        switch (e.kind) {
        case WireEventKind::Ack:
            text += "+";
            continue;
        case WireEventKind::Nack:
            text += "-";
            continue;
        case WireEventKind::Address:
        case WireEventKind::Data:
            text +=
                (text.empty() ? "" : " ") + WireEvent{WireEventKind::Data, 0, 0, e.value}.Label();
            continue;
        default:
            text += (text.empty() ? "" : " ") + e.Label();
        }
    }
    return text;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::int64_t Longest(const WireDecoding& decoding, TimingParameter parameter) {
    std::int64_t longest = 0;
    for (const platform::TimingInterval& t : decoding.timing)
        if (t.parameter == parameter) longest = std::max(longest, t.DurationNs());
    return longest;
}

sim::BenchConfig WithStretcher() {
    sim::BenchConfig config = sim::DefaultBenchConfig();
    sim::DeviceConfig stretcher = sim::MakeDevice(sim::kStretchType, 0x20);
    stretcher.holdUs = 100;
    config.devices.push_back(stretcher);
    return config;
}

struct DecodeCase {
    const char* name;
    sim::BenchConfig config;
    const char* line;
    /// Every run opens with the bus check's pulse on SDA: "S P".
    const char* events;
    /// The longest low phase of SCL at least this long (a held clock), 0 for no check.
    std::int64_t heldLowAtLeastNs;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name << ": " << c.line;
}

class DecodeBench : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeBench, ReadsTheRunAsALogicAnalyserWould) {
    const DecodeCase& c = GetParam();
    // Every change 5 us after the one before: each phase meets its minimum.
    BenchRig<SteppingBenchClock> rig(c.config, 5000);
    rig.Eeprom(0xA0).MutableMemory()[0] = 0x12;
    rig.Eeprom(0xA0).MutableMemory()[1] = 0x34;
    backend::BenchWireSource source(*rig.bench);
    DriverWireSource driverLog(rig.driver->Log());
    const auto recordings = testing::RecordLine(rig, {&source, &driverLog}, c.line);
    const WireRecording& recording = recordings[0];

    const WireDecoding decoding = DecodeWire(recording.changes);
    EXPECT_EQ(Labels(decoding), c.events);
    EXPECT_EQ(decoding.transactions, 2);
    EXPECT_TRUE(decoding.Violations().empty()) << DescribeInterval(decoding.Violations().front());
    if (c.heldLowAtLeastNs > 0) {
        EXPECT_GE(Longest(decoding, TimingParameter::tLOW), c.heldLowAtLeastNs);
    } else {
        // Without a held clock no low phase takes more than three changes.
        EXPECT_LE(Longest(decoding, TimingParameter::tLOW), 15000);
    }
    // The bench's transcript, a decoder of its own, read the same bytes and acknowledges.
    EXPECT_EQ(TranscriptForm(decoding), Trimmed(rig.Wire()));

    // The driver's own log, as on a real port, reads the same; it knows nothing of the bus
    // check's pulse, which the adapter makes from a whole register byte, not a line write.
    const WireDecoding fromLog = DecodeWire(recordings[1].changes);
    EXPECT_EQ("S P " + Labels(fromLog), c.events);
    EXPECT_EQ(recordings[1].origin, WireOrigin::Port);
    EXPECT_FALSE(rig.driver->Log().Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Wire, DecodeBench,
    ::testing::Values(DecodeCase{"WorkedExample", sim::DefaultBenchConfig(), "s A0 00 s A1 x x p",
                                 "S P S A0 W ACK 00 ACK Sr A1 R ACK 12 ACK 34 NACK P", 0},
                      DecodeCase{"MissingDevice", sim::DefaultBenchConfig(), "s B0 00 p",
                                 "S P S B0 W NACK 00 NACK P", 0},
                      DecodeCase{"HeldClock", WithStretcher(), "s 20 55 p",
                                 "S P S 20 W ACK 55 ACK P", 100000},
                      DecodeCase{"RepeatedStartAfterTheAddress", sim::DefaultBenchConfig(),
                                 "s 40 s 41 x p", "S P S 40 W ACK Sr 41 R ACK FF NACK P", 0}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(DecodeTiming, CountsWhatTheBenchsCheckerCountsFromTheSameLimits) {
    // Every change 3 us after the one before: SCL high phases of one step fall short of
    // tHIGH, starts of tSU;STA, and so on.
    BenchRig<SteppingBenchClock> rig(sim::DefaultBenchConfig(), 3000);
    rig.bench->ResetTiming();
    backend::BenchWireSource source(*rig.bench);
    const WireRecording recording = testing::RecordLine(rig, source, "s A0 00 s A1 x x p");
    const WireDecoding decoding = DecodeWire(recording.changes);

    int total = 0;
    for (const platform::TimingLimit& limit : platform::StandardModeLimits()) {
        int count = 0;
        for (const platform::TimingInterval& v : decoding.Violations())
            count += v.parameter == limit.parameter ? 1 : 0;
        EXPECT_EQ(count, rig.bench->Timing().Violations(limit.parameter)) << limit.name;
        total += count;
    }
    EXPECT_GT(total, 0);
    for (const platform::TimingInterval& v : decoding.Violations()) {
        EXPECT_LT(v.DurationNs(), platform::LimitOf(v.parameter).minimumNs);
        EXPECT_EQ(v.DurationNs() % 3000, 0) << DescribeInterval(v);
    }
}

TEST(DecodeTiming, TheClockRateIsTheMedianBitPeriod) {
    // Bits: SCL rises every 10 us while the data do not move (SCL up, SCL down), 15 us when
    // SDA moves in between. 00 sends eight equal bits: the median period is 10 us.
    BenchRig<SteppingBenchClock> rig(sim::DefaultBenchConfig(), 5000);
    backend::BenchWireSource source(*rig.bench);
    const WireDecoding decoding =
        DecodeWire(testing::RecordLine(rig, source, "s A0 00 00 p").changes);
    ASSERT_TRUE(decoding.sclHz.has_value());
    EXPECT_DOUBLE_EQ(*decoding.sclHz, 100000.0);
}

TEST(DecodeTiming, NoClockNoRate) {
    const WireDecoding decoding = DecodeWire({});
    EXPECT_TRUE(decoding.events.empty());
    EXPECT_FALSE(decoding.sclHz.has_value());
}

TEST(DecodeCutShort, AByteEndedByAStopBeforeItsNinthClock) {
    using platform::LineChange;
    // S, three clocks with SDA high, then P.
    std::vector<LineChange> changes;
    std::int64_t t = 0;
    bool sda = true;
    bool scl = true;
    const auto move = [&](bool isSda, bool level) {
        (isSda ? sda : scl) = level;
        changes.push_back({t += 5000, sda, scl, isSda, !isSda});
    };
    move(true, false); // S
    move(false, false);
    move(true, true);
    for (int i = 0; i < 3; ++i) {
        move(false, true);
        move(false, false);
    }
    move(true, false);
    move(false, true);
    move(true, true); // P
    const WireDecoding decoding = DecodeWire(changes);
    ASSERT_EQ(decoding.events.size(), 3u);
    EXPECT_EQ(decoding.events[1].Label(), "3 bits?");
    EXPECT_EQ(decoding.events[1].value, 0x07);
    EXPECT_EQ(decoding.events[2].Label(), "P");
}

} // namespace
} // namespace kestrin::wire
