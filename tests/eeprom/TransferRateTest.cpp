// The speed and time left of a long transfer: when they are known, what they say, across the
// tick counter's wrap.
#include "eeprom/TransferRate.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kestrin::eeprom {
namespace {

struct RateCase {
    const char* name;
    std::int64_t total;
    std::uint32_t startMs;
    std::int64_t done;
    std::uint32_t nowMs;
    const char* text; ///< RateText; "" while unknown
};

void PrintTo(const RateCase& c, std::ostream* out) {
    *out << c.name << ": " << c.done << " of " << c.total << " after " << (c.nowMs - c.startMs)
         << " ms";
}

class Rates : public ::testing::TestWithParam<RateCase> {};

TEST_P(Rates, SayTheSpeedAndTheTimeLeft) {
    const RateCase& c = GetParam();
    TransferRate rate(c.total, c.startMs);
    rate.Update(c.done, c.nowMs);
    EXPECT_EQ(RateText(rate), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    TransferRate, Rates,
    ::testing::Values(
        RateCase{"TooEarlyToTell", 4000, 0, 100, kRateSettleMs - 1, ""},
        RateCase{"NothingDoneYet", 4000, 0, 0, 2000, ""},
        RateCase{"AQuarterInOneSecond", 4000, 0, 1000, 1000, "1000 bytes/s, 0:03 left"},
        RateCase{"JustSettled", 256, 100, 128, 100 + kRateSettleMs, "256 bytes/s, 0:01 left"},
        // A third of a second still to go shows as one second, never as "0:00" too early.
        RateCase{"TheRestRoundsUp", 4, 0, 3, 1000, "3 bytes/s, 0:01 left"},
        RateCase{"Finished", 32768, 0, 32768, 4096, "8000 bytes/s, 0:00 left"},
        RateCase{"AcrossTheCounterWrap", 1500, 0xFFFFFF00u, 500, 0xFFFFFF00u + 2000,
                 "250 bytes/s, 0:04 left"},
        RateCase{"AnHourAndMore", 32768, 0, 8, 1000, "8 bytes/s, 1:08:15 left"},
        // A caller's count beyond the total is held at the total.
        RateCase{"MoreThanTheTotal", 100, 0, 150, 1000, "100 bytes/s, 0:00 left"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransferRate, BothFiguresComeTogether) {
    TransferRate rate(1000, 0);
    rate.Update(10, 100);
    EXPECT_FALSE(rate.BytesPerSecond());
    EXPECT_FALSE(rate.SecondsLeft());
    rate.Update(600, 1200);
    EXPECT_EQ(rate.BytesPerSecond(), 500);
    EXPECT_EQ(rate.SecondsLeft(), 1); // 400 bytes at 500/s: 0.8 s
}

struct DurationCase {
    std::int64_t seconds;
    const char* text;
};

void PrintTo(const DurationCase& c, std::ostream* out) {
    *out << c.seconds << " s";
}

class Durations : public ::testing::TestWithParam<DurationCase> {};

TEST_P(Durations, ReadAsAClock) {
    EXPECT_EQ(FormatDuration(GetParam().seconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(TransferRate, Durations,
                         ::testing::Values(DurationCase{0, "0:00"}, DurationCase{7, "0:07"},
                                           DurationCase{60, "1:00"}, DurationCase{750, "12:30"},
                                           DurationCase{3599, "59:59"},
                                           DurationCase{3600, "1:00:00"},
                                           DurationCase{3723, "1:02:03"},
                                           DurationCase{-5, "0:00"}));

} // namespace
} // namespace kestrin::eeprom
