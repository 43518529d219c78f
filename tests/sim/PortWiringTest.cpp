// The simulated port's registers, the adapter's wiring and the wired AND of the bus.
#include "TestMaster.h"

#include "sim/Bench.h"
#include "sim/BenchFile.h"
#include "sim/LineListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kestrin::sim {
namespace {

using platform::SignalMap;

constexpr std::uint16_t kData = 0x378, kStatus = 0x379, kControl = 0x37A;

BenchConfig EmptyBench(SignalMap map = platform::kPhilipsStandardMap) {
    BenchConfig config;
    config.wiring = map;
    return config;
}

TEST(SimPortRegisters, DataLatchReadsBackEveryValue) {
    ManualBenchClock clock;
    Bench bench(EmptyBench(), &clock);
    for (int value = 0; value < 256; ++value) {
        bench.Write(kData, static_cast<std::uint8_t>(value));
        ASSERT_EQ(bench.Read(kData), value);
    }
}

TEST(SimPortRegisters, ControlLatchesLowNibbleAndReadsUpperBitsAsOne) {
    ManualBenchClock clock;
    Bench bench(EmptyBench(), &clock);
    for (int value : {0x00, 0x05, 0x0A, 0x3C, 0xF0, 0xFF}) {
        bench.Write(kControl, static_cast<std::uint8_t>(value));
        // Bit 3 drives SCL in the Philips wiring; it is not an input, so it reads as latched.
        EXPECT_EQ(bench.Read(kControl), 0xF0 | (value & 0x0F)) << "wrote " << value;
    }
}

TEST(SimPortRegisters, StatusShowsOnlyWiredInputsAndIgnoresWrites) {
    ManualBenchClock clock;
    Bench bench(EmptyBench(), &clock);
    EXPECT_EQ(bench.Read(kStatus), 0xFF);
    bench.Write(kStatus, 0x00);
    EXPECT_EQ(bench.Read(kStatus), 0xFF);
    bench.SetSdaLowFault(true); // status bit 7 is SDA in
    EXPECT_EQ(bench.Read(kStatus), 0x7F);
    bench.SetSclLowFault(true); // status bit 3 is SCL in
    EXPECT_EQ(bench.Read(kStatus), 0x77);
    bench.SetSdaLowFault(false);
    bench.SetSclLowFault(false);
    EXPECT_EQ(bench.Read(kStatus), 0xFF);
}

TEST(SimPortRegisters, AddressesOutsideTheListedPortsAreStrayAndCounted) {
    ManualBenchClock clock;
    BenchConfig config = EmptyBench();
    config.lptBase = {0x378, 0, 0x278, 0};
    Bench bench(config, &clock);
    EXPECT_EQ(bench.GetLptBase(0), 0x378);
    EXPECT_EQ(bench.GetLptBase(1), 0);
    EXPECT_EQ(bench.GetLptBase(2), 0x278);
    EXPECT_EQ(bench.GetLptBase(3), 0);
    EXPECT_EQ(bench.GetLptBase(4), 0);
    EXPECT_EQ(bench.GetLptBase(-1), 0);

    for (std::uint16_t port : {0x0000, 0x0001, 0x0002, 0x0377, 0x037B, 0xFFFF}) {
        bench.Write(port, 0x00);
        EXPECT_EQ(bench.Read(port), 0xFF) << port;
    }
    EXPECT_EQ(bench.StrayWrites(), 6u);
    EXPECT_EQ(bench.StrayReads(), 6u);
    EXPECT_TRUE(bench.Sda());
    EXPECT_TRUE(bench.Scl());

    // The second port is a bare port: its latch works, the bus does not see it.
    bench.Write(0x278, 0x12);
    bench.Write(0x27A, 0x00);
    EXPECT_EQ(bench.Read(0x278), 0x12);
    EXPECT_EQ(bench.Read(0x27A), 0xF0);
    EXPECT_EQ(bench.Read(0x279), 0xFF);
    EXPECT_TRUE(bench.Sda());
    EXPECT_TRUE(bench.Scl());
    EXPECT_EQ(bench.StrayWrites(), 6u);
    EXPECT_EQ(bench.StrayReads(), 6u);
}

TEST(SimPortRegisters, NoListedPortMakesEveryAccessStray) {
    ManualBenchClock clock;
    BenchConfig config = EmptyBench();
    config.lptBase = {0, 0, 0, 0};
    Bench bench(config, &clock);
    bench.Write(0x0000, 0x00);
    bench.Write(0x0002, 0x00);
    EXPECT_EQ(bench.Read(0x0001), 0xFF);
    EXPECT_EQ(bench.StrayWrites(), 2u);
    EXPECT_EQ(bench.StrayReads(), 1u);
    EXPECT_EQ(bench.GetLptBase(0), 0);
}

// Every wiring moves the right register bits and reads the bus back through them.
struct WiringCase {
    const char* name;
    SignalMap map;
};

const SignalMap kCustomMap{
    .SclIn = {1, 0x20, true},
    .SclOut = {0, 0x04, false},
    .SdaIn = {1, 0x40, true},
    .SdaOut = {2, 0x01, true},
    .ChargePump = {0, 0x80, false},
};

void PrintTo(const WiringCase& c, std::ostream* os) {
    *os << c.name;
}

class SimWiring : public ::testing::TestWithParam<WiringCase> {};

TEST_P(SimWiring, OutputsPullTheLinesAndInputsReadThemBack) {
    const SignalMap& map = GetParam().map;
    ManualBenchClock clock;
    Bench bench(EmptyBench(map), &clock);
    test::TestMaster master(bench, clock, map);
    // The bench powers on with both lines released, whatever the wiring.
    ASSERT_TRUE(bench.Sda());
    ASSERT_TRUE(bench.Scl());
    EXPECT_TRUE(master.SampleSda());
    EXPECT_TRUE(master.SampleScl());

    master.SetScl(false);
    EXPECT_FALSE(bench.Scl());
    EXPECT_TRUE(bench.Sda());
    if (map.SclIn.Mask != 0) {
        EXPECT_FALSE(master.SampleScl());
    }
    master.SetSda(false);
    EXPECT_FALSE(bench.Sda());
    EXPECT_FALSE(master.SampleSda());
    master.SetSda(true);
    master.SetScl(true);
    EXPECT_TRUE(bench.Sda());
    EXPECT_TRUE(bench.Scl());

    // A fault shows through the input bits as well.
    bench.SetSdaLowFault(true);
    EXPECT_FALSE(master.SampleSda());
    bench.SetSdaLowFault(false);
    EXPECT_TRUE(master.SampleSda());
}

INSTANTIATE_TEST_SUITE_P(Maps, SimWiring,
                         ::testing::Values(WiringCase{"PhilipsStandard",
                                                      platform::kPhilipsStandardMap},
                                           WiringCase{"MirTronic", platform::kMirTronicMap},
                                           WiringCase{"Custom", kCustomMap}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimWiring, ChargePumpIsTheRegisterBitAsWrittenAndMovesNoLine) {
    for (const SignalMap& map : {platform::kMirTronicMap, kCustomMap}) {
        ManualBenchClock clock;
        Bench bench(EmptyBench(map), &clock);
        const auto reg = static_cast<std::uint16_t>(kData + map.ChargePump.PortAdr);
        EXPECT_FALSE(bench.ChargePump());
        bench.Write(reg, static_cast<std::uint8_t>(bench.Read(reg) | map.ChargePump.Mask));
        EXPECT_TRUE(bench.ChargePump());
        EXPECT_TRUE(bench.Sda());
        EXPECT_TRUE(bench.Scl());
        bench.Write(reg, static_cast<std::uint8_t>(bench.Read(reg) & ~map.ChargePump.Mask));
        EXPECT_FALSE(bench.ChargePump());
        EXPECT_EQ(bench.LineChangeCount(), 0u);
    }
}

TEST(SimWiring, PhilipsRegisterBitsAreTheDocumentedOnes) {
    ManualBenchClock clock;
    Bench bench(EmptyBench(), &clock);
    bench.Write(kData, 0x80); // data bit 7 is SDA out, inverted: 1 pulls SDA low
    EXPECT_FALSE(bench.Sda());
    EXPECT_EQ(bench.Read(kStatus), 0x7F);
    bench.Write(kData, 0x7F); // every other data bit is free
    EXPECT_TRUE(bench.Sda());
    bench.Write(kControl, 0xF7); // control bit 3 is SCL out, not inverted
    EXPECT_FALSE(bench.Scl());
    EXPECT_EQ(bench.Read(kStatus), 0xF7);
}

TEST(SimWiring, MirTronicHasNoSclInputSoItsStatusBitStaysOne) {
    ManualBenchClock clock;
    Bench bench(EmptyBench(platform::kMirTronicMap), &clock);
    bench.Write(kData, 0x00); // SDA out bit 4 inverted: 0 releases; SCL out bit 7: 0 pulls
    EXPECT_TRUE(bench.Sda());
    EXPECT_FALSE(bench.Scl());
    EXPECT_EQ(bench.Read(kStatus), 0x7F); // SDA in bit 7 inverted: high bus reads 0
    bench.SetSdaLowFault(true);
    EXPECT_EQ(bench.Read(kStatus), 0xFF);
}

TEST(SimWiring, WiringSectionGivesTheMapKeyByKey) {
    // Selector indices: address = offset, bit n+1 = mask 1 << n, inversion 0/1.
    const BenchConfig config = ParseBenchText("[Wiring]\n"
                                              "1=2\n2=1\n3=1\n" // SDA out: control bit 0, inverted
                                              "4=1\n5=7\n6=1\n" // SDA in: status bit 6, inverted
                                              "7=0\n8=3\n9=0\n" // SCL out: data bit 2
                                              "10=1\n11=6\n12=1\n" // SCL in: status bit 5, inverted
                                              "13=0\n14=8\n15=0\n", // charge pump: data bit 7
                                              "custom.ini");
    EXPECT_EQ(config.wiring, kCustomMap);
    EXPECT_TRUE(config.wiringName.empty());
}

TEST(SimWiring, TheMirTronicProfilesKeysGoByTheirName) {
    // The profile keeps "BaseAdr+1" for SCL in, whose bit is "None": that line is never read,
    // so its offset does not make the wiring a custom one.
    const BenchConfig config = ParseBenchText("[Wiring]\n"
                                              "1=0\n2=5\n3=1\n4=1\n5=8\n6=1\n7=0\n8=8\n"
                                              "9=0\n10=1\n11=0\n12=0\n13=0\n14=1\n15=0\n",
                                              "mir.ini");
    EXPECT_EQ(config.wiringName, "Mir-Tronic");
    EXPECT_EQ(Bench(config).Describe(), "bench: LPT1 0378, Mir-Tronic wiring, no devices");
}

// The open-drain bus: each line is the AND of adapter, faults and devices.
struct WiredAndCase {
    const char* name;
    bool adapterReleases;
    bool fault;
    bool expected;
};

void PrintTo(const WiredAndCase& c, std::ostream* os) {
    *os << c.name;
}

class SimWiredAnd : public ::testing::TestWithParam<WiredAndCase> {};

TEST_P(SimWiredAnd, EachLineIsHighOnlyWhileNobodyPullsIt) {
    const WiredAndCase& c = GetParam();
    ManualBenchClock clock;
    Bench bench(EmptyBench(), &clock);
    test::TestMaster master(bench, clock);
    master.SetSda(c.adapterReleases);
    bench.SetSdaLowFault(c.fault);
    EXPECT_EQ(bench.Sda(), c.expected);
    EXPECT_TRUE(bench.Scl());
    bench.SetSdaLowFault(false);
    master.SetSda(true);

    master.SetScl(c.adapterReleases);
    bench.SetSclLowFault(c.fault);
    EXPECT_EQ(bench.Scl(), c.expected);
    EXPECT_TRUE(bench.Sda());
}

INSTANTIATE_TEST_SUITE_P(Cases, SimWiredAnd,
                         ::testing::Values(WiredAndCase{"Released", true, false, true},
                                           WiredAndCase{"AdapterPulls", false, false, false},
                                           WiredAndCase{"FaultPulls", true, true, false},
                                           WiredAndCase{"BothPull", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimWiredAnd, AFaultFromTheConfigHoldsFromTheStart) {
    ManualBenchClock clock;
    BenchConfig config = EmptyBench();
    config.sclLowFault = true;
    Bench bench(config, &clock);
    EXPECT_FALSE(bench.Scl());
    EXPECT_TRUE(bench.Sda());
    bench.SetSclLowFault(false);
    EXPECT_TRUE(bench.Scl());
}

/// The moment of every line change the bench makes; with `onChange`, a listener whose own
/// work takes bench time.
struct Changes final : LineListener {
    void OnLineChange(const platform::LineChange& c) override {
        times.push_back(c.timeNs);
        if (onChange) onChange(c);
    }
    std::vector<std::int64_t> times;
    std::function<void(const platform::LineChange&)> onChange;
};

/// Moves on by 10 ns at every reading, as a real clock would while it is read in a loop.
class TenNsSteps final : public BenchClock {
  public:
    std::int64_t NowNs() override { return now += 10; }
    std::int64_t now = 0;
};

TEST(SimPortAccessTime, EachAccessTakesItsTimeOnTheBenchClockBeforeItActs) {
    TenNsSteps clock;
    BenchConfig config = EmptyBench();
    config.portAccessNs = 1000;
    Bench bench(config, &clock);
    EXPECT_EQ(bench.Describe(), "bench: LPT1 0378, Philips Standard wiring, no devices, "
                                "1000 ns a port access");
    // The wait reads the clock for its start, then until 1000 ns later: 1010 ns in all.
    std::int64_t before = clock.now;
    EXPECT_EQ(bench.Read(kStatus), 0xFF);
    EXPECT_EQ(clock.now - before, 1010);
    // A write that moves no line takes the access alone.
    before = clock.now;
    bench.Write(kData, 0x55);
    EXPECT_EQ(clock.now - before, 1010);
    // One that moves SCL is stamped with the wait's last reading: it acts as the access time
    // ends, and takes no further reading for its stamp.
    Changes seen;
    bench.AttachObserver(seen);
    before = clock.now;
    bench.Write(kControl, 0x00);
    EXPECT_FALSE(bench.Scl());
    ASSERT_EQ(seen.times.size(), 1u);
    EXPECT_EQ(seen.times[0], before + 1010);
    EXPECT_EQ(clock.now - before, 1010);
    bench.DetachObserver(seen);
    // Addresses outside the listed ports cost the same, as an I/O cycle does.
    before = clock.now;
    EXPECT_EQ(bench.Read(0x0080), 0xFF);
    EXPECT_EQ(clock.now - before, 1010);
}

TEST(SimPortAccessTime, WithoutItAnAccessReadsNoClock) {
    TenNsSteps clock;
    Bench bench(EmptyBench(), &clock);
    const std::int64_t before = clock.now;
    bench.Read(kStatus);
    bench.Write(kData, 0x55);
    EXPECT_EQ(clock.now, before);
    EXPECT_EQ(bench.Describe(), "bench: LPT1 0378, Philips Standard wiring, no devices");
}

// A write that finds a stretch's end due runs it first, and that work (the clock let go, and
// whatever the listeners of the rise do) takes time; the write's own line change still lies
// at the moment the access acted, so a driver that measures its access finds the edge there.
TEST(SimAccessMoment, AWriteIsStampedWhenItActsNotWhenTheDeadlinesItRanAreDone) {
    ManualBenchClock clock(1000000);
    BenchConfig config = EmptyBench();
    DeviceConfig slow = MakeDevice(kStretchType, 0x20);
    slow.holdUs = 100;
    config.devices = {slow};
    Bench bench(config, &clock);
    test::TestMaster master(bench, clock);
    master.Start();
    ASSERT_TRUE(master.Send(0x20)); // its acknowledge clock has fallen: SCL is held
    master.SetScl(true);
    ASSERT_FALSE(bench.Scl());

    // SDA pulled: a repeated start, written straight to the register, so that no read of it
    // finds the hold over first.
    const platform::LineEntry& sda = platform::kPhilipsStandardMap.SdaOut;
    const std::uint16_t reg = static_cast<std::uint16_t>(0x378 + sda.PortAdr);
    const std::uint8_t held = bench.Read(reg);
    const auto pulled =
        static_cast<std::uint8_t>(sda.Inverted ? held | sda.Mask : held & ~sda.Mask);

    Changes seen;
    seen.onChange = [&clock](const platform::LineChange& c) {
        if (c.IsClockRise()) clock.Advance(700);
    };
    bench.AttachObserver(seen);
    clock.AdvanceUs(200); // the hold is over; the next access finds it so
    const std::int64_t acted = clock.NowNs();
    bench.Write(reg, pulled);
    bench.DetachObserver(seen);

    ASSERT_EQ(seen.times.size(), 2u);
    EXPECT_LT(seen.times[0], acted) << "SCL rose at the stretch's own end";
    EXPECT_EQ(seen.times[1], acted) << "SDA fell as the write acted";
    EXPECT_EQ(clock.NowNs(), acted + 700) << "the rise's listener took its time";
    EXPECT_TRUE(bench.Scl());
    EXPECT_FALSE(bench.Sda());
}

TEST(SimPortAccessTime, ABenchOutsideTheLimitsIsRefused) {
    for (const std::int32_t ns : {-1, kMaxPortAccessNs + 1}) {
        BenchConfig config = EmptyBench();
        config.portAccessNs = ns;
        EXPECT_THROW(Bench{config}, std::invalid_argument) << ns;
    }
}

} // namespace
} // namespace kestrin::sim
