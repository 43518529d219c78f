// The bench's stuck read: a device that holds SDA low until it has been clocked on.
#include "TestMaster.h"

#include "sim/Bench.h"
#include "sim/Eeprom.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace kestrin::sim {
namespace {

// Starts a bench whose SDA is already held low by a stuck read, then clocks it through a
// TestMaster until the line comes free. Tests call Build first, since bench and master are null
// until then. The parameter is the number of clocks the hold lasts; falling SCL edges count it
// down, while movements of SDA alone leave it unchanged.
class StuckReadOnBench : public ::testing::TestWithParam<int> {
  protected:
    void Build(int clocks) {
        BenchConfig config;
        config.stuckReadClocks = clocks;
        config.devices = {MakeDevice("24C02", 0xA0)};
        bench = std::make_unique<Bench>(config, &clock);
        master = std::make_unique<test::TestMaster>(*bench, clock);
    }
    /// One clock as a master that frees the bus gives it: SCL down and up again.
    void Pulse() {
        master->SclLow();
        master->SclHigh();
    }

    // Declared before bench and master, which refer to it, so it is destroyed after them.
    ManualBenchClock clock{1000000};
    std::unique_ptr<Bench> bench;
    std::unique_ptr<test::TestMaster> master;
};

TEST_P(StuckReadOnBench, HoldsSdaUntilItsLastClockFallsThenTheBusWorks) {
    const int clocks = GetParam();
    Build(clocks);
    EXPECT_FALSE(bench->Sda());
    EXPECT_TRUE(bench->Scl());
    // Gives all clocks but the last: with 3, two pulses leave 2 and then 1 to go, and the falling
    // edge after the loop frees SDA. With 1 the body never runs.
    for (int pulse = 1; pulse < clocks; ++pulse) {
        Pulse();
        ASSERT_FALSE(master->SampleSda()) << "freed early, after " << pulse << " clocks";
        EXPECT_EQ(bench->StuckReadClocksToGo(), clocks - pulse);
    }
    master->SclLow();
    EXPECT_TRUE(bench->Sda()) << "it lets go while SCL is low, as a device drives data";
    master->SclHigh();
    EXPECT_TRUE(master->SampleSda());
    EXPECT_EQ(bench->StuckReadClocksToGo(), 0);

    // SDA rose while SCL was low, which is no stop condition, so a proper one is sent before the
    // EEPROM is addressed.
    master->Stop();
    bench->EepromAt(0xA0)->MutableMemory()[7] = 0x5A;
    EXPECT_EQ(master->ReadAt(0xA0, {0x07}, 1), (std::vector<std::uint8_t>{0x5A}));
    Pulse();
    EXPECT_TRUE(master->SampleSda()) << "once free it takes no further part";
}

// Range leaves out its upper bound, so this runs 1 to 9.
INSTANTIATE_TEST_SUITE_P(OneToNineClocks, StuckReadOnBench, ::testing::Range(1, 10));

// A plain TEST_F on the parameterised fixture has no parameter, so the count goes to Build
// directly and GetParam must not be called.
TEST_F(StuckReadOnBench, AStopOrStartWithoutClocksDoesNotFreeIt) {
    Build(5);
    EXPECT_EQ(bench->Describe(), "bench: LPT1 0378, Philips Standard wiring, 24C02 at A0, "
                                 "SDA held by a stuck read for 5 more clocks");
    // What a master's stop and start do with SCL high: only SDA moves, and it cannot rise.
    master->SdaLow();
    // The adapter lets go, but the line is a wired AND and the device still pulls it low.
    master->SdaHigh();
    EXPECT_FALSE(master->SampleSda());
    EXPECT_EQ(bench->StuckReadClocksToGo(), 5);
}

TEST_F(StuckReadOnBench, DescribeNamesTheClocksStillToGoAndNothingOnceFree) {
    Build(2);
    Pulse();
    EXPECT_EQ(bench->Describe(), "bench: LPT1 0378, Philips Standard wiring, 24C02 at A0, "
                                 "SDA held by a stuck read for 1 more clock");
    Pulse();
    EXPECT_EQ(bench->Describe(), "bench: LPT1 0378, Philips Standard wiring, 24C02 at A0");
}

TEST(StuckReadConfig, NoneAndOutOfRangeCounts) {
    ManualBenchClock clock;
    BenchConfig config;
    Bench none(config, &clock);
    EXPECT_TRUE(none.Sda());
    EXPECT_EQ(none.StuckReadClocksToGo(), 0);
    // The nearest values on either side of the accepted 0 to 9.
    for (int clocks : {-1, 10}) {
        config.stuckReadClocks = clocks;
        EXPECT_THROW(Bench(config, &clock), std::invalid_argument) << clocks;
    }
}

} // namespace
} // namespace kestrin::sim
