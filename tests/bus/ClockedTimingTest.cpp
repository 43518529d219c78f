// Clocked timing: the edge pacer's rule for each edge, and whole transfers on the bench with
// the bench's clock as the driver's, judged by the timing checker in the mode they ran in.
#include "bus/BusPacing.h"
#include "bus/BusSpeed.h"
#include "support/BenchRig.h"
#include "wire/WireDecoder.h"

#include <gtest/gtest.h>

#include <array>

namespace kestrin::bus {
namespace {

using platform::I2cMode;

// ---- The pacer -------------------------------------------------------------------------------

/// One edge after a few marked ones: the earliest it may come.
struct PaceCase {
    const char* name;
    I2cMode mode;
    std::vector<std::pair<BusEdge, std::int64_t>> marks;
    BusEdge next;
    std::int64_t earliestNs;
};

void PrintTo(const PaceCase& c, std::ostream* os) {
    *os << c.name;
}

class Pacing : public ::testing::TestWithParam<PaceCase> {};

TEST_P(Pacing, EachEdgeWaitsForTheMinimaOfThePhasesItEnds) {
    const PaceCase& c = GetParam();
    EdgePacer pacer(c.mode);
    for (const auto& [edge, at] : c.marks)
        pacer.Mark(edge, at);
    EXPECT_EQ(pacer.EarliestNs(c.next), c.earliestNs);
}

constexpr I2cMode kStd = I2cMode::Standard;
constexpr I2cMode kFast = I2cMode::Fast;
using E = BusEdge;

INSTANTIATE_TEST_SUITE_P(
    Table, Pacing,
    ::testing::Values(
        // A rise after a fall: tLOW, unless the period since the last rise is longer.
        PaceCase{"RiseAfterLow", kStd, {{E::SclRise, 0}, {E::SclFall, 6000}}, E::SclRise, 10700},
        PaceCase{
            "RiseHeldToThePeriod", kStd, {{E::SclRise, 0}, {E::SclFall, 4000}}, E::SclRise, 10000},
        PaceCase{"RiseAfterLateData",
                 kStd,
                 {{E::SclRise, 0}, {E::SclFall, 4000}, {E::SdaWhileSclLow, 9900}},
                 E::SclRise,
                 10150},
        PaceCase{"FastRiseHeldToThePeriod",
                 kFast,
                 {{E::SclRise, 0}, {E::SclFall, 600}},
                 E::SclRise,
                 2500},
        PaceCase{
            "FastRiseAfterLow", kFast, {{E::SclRise, 0}, {E::SclFall, 1500}}, E::SclRise, 2800},
        PaceCase{"FallAfterHigh", kStd, {{E::SclRise, 100}}, E::SclFall, 4100},
        PaceCase{
            "FallAfterAStartHoldsIt", kStd, {{E::SclRise, 0}, {E::Start, 5000}}, E::SclFall, 9000},
        PaceCase{
            "FastFallAfterAStart", kFast, {{E::SclRise, 0}, {E::Start, 700}}, E::SclFall, 1300},
        PaceCase{"DataRightAfterTheFall", kStd, {{E::SclFall, 2500}}, E::SdaWhileSclLow, 2500},
        PaceCase{"RepeatedStartAfterItsRise", kStd, {{E::SclRise, 1000}}, E::Start, 5700},
        PaceCase{"StartAfterAStopWaitsTheBusFreeTime",
                 kStd,
                 {{E::SclRise, 0}, {E::Stop, 4000}},
                 E::Start,
                 8700},
        PaceCase{"FastStartAfterAStop", kFast, {{E::SclRise, 0}, {E::Stop, 600}}, E::Start, 1900},
        PaceCase{"StopAfterItsRise", kStd, {{E::SclRise, 300}}, E::Stop, 4300},
        PaceCase{"FastStopAfterItsRise", kFast, {{E::SclRise, 300}}, E::Stop, 900}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pacing, AStretchedRiseCountsTheHighPhaseAndThePeriodFromWhenSclReadHigh) {
    EdgePacer pacer(kStd);
    pacer.Mark(E::SclRise, 1000); // the write
    pacer.MarkSclHigh(1200, true);
    EXPECT_EQ(pacer.EarliestNs(E::SclFall), 5200) << "high from the sample";
    pacer.Mark(E::SclFall, 5200);
    EXPECT_EQ(pacer.EarliestNs(E::SclRise), 11000) << "a prompt rise: period from the write";

    pacer.Mark(E::SclRise, 11000);
    pacer.MarkSclHigh(30000, false); // a device held SCL low until 30 us
    EXPECT_EQ(pacer.EarliestNs(E::SclFall), 34000);
    pacer.Mark(E::SclFall, 34000);
    EXPECT_EQ(pacer.EarliestNs(E::SclRise), 40000) << "after a stretch: period from the sample";
}

// ---- Whole transfers on the bench ------------------------------------------------------------

sim::BenchConfig Eeproms() {
    sim::BenchConfig config;
    config.wiring = platform::kPhilipsStandardMap;
    config.devices = {sim::MakeDevice("24C02", 0xA0), sim::MakeDevice("24C256", 0xAE)};
    return config;
}

/// A driver whose clock is the bench's, stepping `stepNs` at each reading: every wait of
/// clocked timing moves bench time, so the checker measures what the driver placed.
struct Changes final : sim::LineListener {
    void OnLineChange(const platform::LineChange& c) override { seen.push_back(c); }
    std::vector<platform::LineChange> seen;
};

/// Bench time that steps at each reading and, besides, moves on by the cost of each register
/// access, as a real port's bus cycle takes its time after the access lands.
class PortClock final : public sim::BenchClock {
  public:
    explicit PortClock(std::int64_t stepNs) : step_(stepNs) {}
    std::int64_t NowNs() override { return now_ += step_; }
    void Advance(std::int64_t ns) { now_ += ns; }
    std::int64_t Now() const { return now_; }

  private:
    std::int64_t step_;
    std::int64_t now_ = 0;
};

class CostlyPort final : public platform::PortIo {
  public:
    CostlyPort(sim::Bench& bench, PortClock& clock, std::int64_t costNs)
        : bench_(bench), clock_(clock), costNs_(costNs) {}
    std::uint8_t Read(std::uint16_t port) override {
        const std::uint8_t value = bench_.Read(port);
        clock_.Advance(costNs_);
        return value;
    }
    void Write(std::uint16_t port, std::uint8_t value) override {
        bench_.Write(port, value);
        clock_.Advance(costNs_);
    }
    std::uint16_t GetLptBase(int index) const override { return bench_.GetLptBase(index); }

  private:
    sim::Bench& bench_;
    PortClock& clock_;
    std::int64_t costNs_;
};

struct ClockedRig {
    explicit ClockedRig(BusSpeed speed, sim::BenchConfig config = Eeproms(),
                        std::int64_t accessNs = 0)
        : clock(20) {
        bench = std::make_unique<sim::Bench>(std::move(config), &clock);
        bench->AttachObserver(changes);
        port = std::make_unique<CostlyPort>(*bench, clock, accessNs);
        TPI2CServices services{*port, ticks, beeper, pump, &clock};
        services.calibration = DelayCalibration{};
        driver = std::make_unique<TPI2C>(services);
        driver->SetSignalMap(platform::kPhilipsStandardMap);
        driver->SetSpeed(speed);
        bench->SetTimingMode(ModeOf(speed));
        driver->SetErrorLabel(&label);
        driver->CheckBus();
        bench->ResetTiming();
        bench->StartTranscript();
        changes.seen.clear();
    }
    PortClock clock;
    std::unique_ptr<CostlyPort> port;
    testing::SteppingTicks ticks;
    platform::Beeper beeper;
    testing::CountingPump pump;
    platform::TextStatusLabel label;
    std::unique_ptr<sim::Bench> bench;
    std::unique_ptr<TPI2C> driver;
    Changes changes;
    ~ClockedRig() {
        driver.reset();
        bench->DetachObserver(changes);
    }
};

struct SpeedCase {
    const char* name;
    BusSpeed speed;
    std::int64_t accessNs;
    double lowestHz; ///< what the clock inside bytes reaches at the least, on this step
    double highestHz;
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.name;
}

class ClockedTransfers : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(ClockedTransfers, MeetEveryMinimumOfTheirModeAndRunCloseToItsRate) {
    const SpeedCase& c = GetParam();
    ClockedRig rig(c.speed, Eeproms(), c.accessNs);
    const std::array<std::uint8_t, 4> data{0x12, 0x34, 0x56, 0x78};
    ASSERT_TRUE(rig.driver->WriteBytes16(0xAE, 0x0100, 4, data));
    // The write cycle: the bench's clock moves as the driver polls.
    int polls = 0;
    while (!rig.driver->ProbeAddress(0xAE) && polls < 100000)
        ++polls;
    std::array<std::uint8_t, 4> back{};
    ASSERT_TRUE(rig.driver->ReadBytes16(0xAE, 0x0100, 4, back));
    EXPECT_EQ(back, data);
    EXPECT_EQ(rig.bench->Timing().TotalViolations(), 0) << rig.bench->TimingReport();
    EXPECT_EQ(rig.bench->Timing().Mode(), ModeOf(c.speed));

    const wire::WireDecoding decoding = wire::DecodeWire(rig.changes.seen, ModeOf(c.speed));
    EXPECT_TRUE(decoding.Violations().empty());
    ASSERT_TRUE(decoding.sclHz);
    EXPECT_GE(*decoding.sclHz, c.lowestHz);
    EXPECT_LE(*decoding.sclHz, c.highestHz);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClockedTransfers,
    ::testing::Values(SpeedCase{"Standard", BusSpeed::Standard, 0, 98000, 100000},
                      SpeedCase{"Fast", BusSpeed::Fast, 0, 380000, 400000},
                      // Register accesses of a microsecond each, as on an ISA port: still
                      // 100 kHz, as the waits take up the time the accesses cost.
                      SpeedCase{"StandardOnASlowPort", BusSpeed::Standard, 1000, 95000, 100000},
                      SpeedCase{"FastOnASlowPort", BusSpeed::Fast, 1000, 200000, 400000}),
    [](const auto& info) { return std::string(info.param.name); });

/// A port whose first few writes of a new value are slow before they act, as the first
/// accesses of a run are while its caches are cold; a write of what the register already
/// holds, and every read, is quick.
class ColdPort final : public platform::PortIo {
  public:
    ColdPort(sim::Bench& bench, PortClock& clock) : bench_(bench), clock_(clock) {}
    void SlowenNextWrites(int count, std::int64_t delayNs) {
        slowWrites = count;
        delayNs_ = delayNs;
    }
    std::uint8_t Read(std::uint16_t port) override { return bench_.Read(port); }
    void Write(std::uint16_t port, std::uint8_t value) override {
        const int reg = port - 0x378; // on LPT1, where the adapter hangs
        const bool inPort = reg >= 0 && reg < 3;
        const bool fresh = !inPort || held_[static_cast<std::size_t>(reg)] != value;
        const bool slow = slowWrites > 0 && fresh;
        if (slow) {
            --slowWrites;
            clock_.Advance(delayNs_);
        }
        bench_.Write(port, value);
        if (inPort) held_[static_cast<std::size_t>(reg)] = value;
    }
    std::uint16_t GetLptBase(int index) const override { return bench_.GetLptBase(index); }
    int slowWrites = 0;

  private:
    sim::Bench& bench_;
    PortClock& clock_;
    std::int64_t delayNs_ = 0;
    std::array<int, 3> held_{-1, -1, -1};
};

// The first edges of a run come from accesses that are slow before they act. Had the
// shortest of those been taken for the port's access time, each of them would have counted
// from its beginning though it reached the wire late in it, and the phase from the last slow
// edge to the first quick one would have come out short.
TEST(ClockedTransfers, HoldEveryMinimumWhileTheFirstAccessesOfARunAreSlow) {
    for (const BusSpeed speed : {BusSpeed::Standard, BusSpeed::Fast}) {
        PortClock clock(20);
        sim::Bench bench(Eeproms(), &clock);
        ColdPort port(bench, clock);
        testing::SteppingTicks ticks;
        platform::Beeper beeper;
        testing::CountingPump pump;
        TPI2CServices services{port, ticks, beeper, pump, &clock};
        services.calibration = DelayCalibration{};
        TPI2C driver(services);
        driver.SetSignalMap(platform::kPhilipsStandardMap);
        driver.SetSpeed(speed);
        bench.SetTimingMode(ModeOf(speed));
        bench.ResetTiming();
        port.SlowenNextWrites(4, 3000);
        const std::array<TBusCmd, 5> cmds{bcStart | 0xA0, 0x00, bcStart | 0xA1, bcRead,
                                          bcRead | bcStop};
        std::array<TBusCmd, 5> results{};
        driver.ExecuteCommands(5, cmds, results);
        EXPECT_TRUE(results[0] & bcAck);
        EXPECT_EQ(port.slowWrites, 0) << "the slow writes were among the run's";
        EXPECT_EQ(bench.Timing().TotalViolations(), 0)
            << OptionText(speed) << ": " << bench.TimingReport();
    }
}

/// Two adapters, each on its own bench: LPT1's accesses take a microsecond before they act,
/// as an ISA port's do, LPT2's next to nothing.
class TwoPorts final : public platform::PortIo {
  public:
    TwoPorts(sim::Bench& slow, sim::Bench& quick, PortClock& clock)
        : slow_(slow), quick_(quick), clock_(clock) {}
    std::uint8_t Read(std::uint16_t port) override {
        return IsQuick(port) ? quick_.Read(port) : Slowly().Read(port);
    }
    void Write(std::uint16_t port, std::uint8_t value) override {
        if (IsQuick(port)) {
            quick_.Write(port, value);
        } else {
            Slowly().Write(port, value);
        }
    }
    std::uint16_t GetLptBase(int index) const override {
        return index == 0 ? 0x378 : index == 1 ? 0x278 : 0;
    }

  private:
    static bool IsQuick(std::uint16_t port) { return port >= 0x278 && port < 0x27B; }
    sim::Bench& Slowly() {
        clock_.Advance(1000);
        return slow_;
    }
    sim::Bench& slow_;
    sim::Bench& quick_;
    PortClock& clock_;
};

// A driver that moves to another port times that port's accesses afresh. The quick port's
// shortest access, taken for the slow one's, would count each edge there from where its wire
// moved instead of from where its access began, and so add an access time to every phase.
TEST(ClockedTransfers, TimeTheAccessesOfEachPortTheyRunOn) {
    PortClock clock(20);
    sim::Bench slow(Eeproms(), &clock);
    sim::BenchConfig quickConfig = Eeproms();
    quickConfig.lptBase = {0x278, 0, 0, 0};
    sim::Bench quick(quickConfig, &clock);
    TwoPorts ports(slow, quick, clock);
    testing::SteppingTicks ticks;
    platform::Beeper beeper;
    testing::CountingPump pump;
    TPI2CServices services{ports, ticks, beeper, pump, &clock};
    services.calibration = DelayCalibration{};
    TPI2C driver(services);
    driver.SetSignalMap(platform::kPhilipsStandardMap);
    driver.SetSpeed(BusSpeed::Standard);
    driver.SetPort(TLptType::tlLPT2);
    const std::array<TBusCmd, 4> cmds{bcStart | 0xA0, 0x00, bcRead, bcRead | bcStop};
    std::array<TBusCmd, 4> results{};
    driver.ExecuteCommands(4, cmds, results);
    EXPECT_TRUE(results[0] & bcAck);
    EXPECT_EQ(quick.Timing().TotalViolations(), 0) << quick.TimingReport();

    driver.SetPort(TLptType::tlLPT1);
    slow.ResetTiming();
    Changes changes;
    slow.AttachObserver(changes);
    driver.ExecuteCommands(4, cmds, results);
    slow.DetachObserver(changes);
    EXPECT_TRUE(results[0] & bcAck);
    EXPECT_EQ(slow.Timing().TotalViolations(), 0) << slow.TimingReport();
    const wire::WireDecoding decoding = wire::DecodeWire(changes.seen, I2cMode::Standard);
    ASSERT_TRUE(decoding.sclHz);
    EXPECT_GE(*decoding.sclHz, 95000);
}

TEST(ClockedTransfers, AStretchingDeviceOnlyLengthensTheLowPhase) {
    sim::BenchConfig config = Eeproms();
    config.devices.push_back(sim::MakeDevice("STRETCH", 0x20));
    ClockedRig rig(BusSpeed::Fast, config);
    const std::array<TBusCmd, 3> cmds{bcStart | 0x20, 0x00, bcStop | 0x55};
    std::array<TBusCmd, 3> results{};
    rig.driver->ExecuteCommands(3, cmds, results);
    EXPECT_TRUE(results[0] & bcAck);
    EXPECT_EQ(rig.bench->Timing().TotalViolations(), 0) << rig.bench->TimingReport();
}

TEST(ClockedTransfers, ALineRunKeepsItsWireAndNeedsNoDelayCount) {
    for (const BusSpeed speed : {BusSpeed::Standard, BusSpeed::Fast}) {
        ClockedRig rig(speed);
        rig.driver->SetDelayCount(50000); // would take 250 ms a delay on the loop
        const std::array<TBusCmd, 6> cmds{bcStart | 0xA0, 0x00, bcStart | 0xA1, bcRead,
                                          bcRead | bcStop};
        std::array<TBusCmd, 6> results{};
        rig.driver->ExecuteCommands(5, cmds, results);
        EXPECT_EQ(rig.bench->Transcript()->Text(), testing::kCheck + "S A0+ 00+ Sr A1+ FF+ FF- P");
        EXPECT_EQ(rig.bench->Timing().TotalViolations(), 0) << rig.bench->TimingReport();
        // Eight 100 kHz bytes take some 400 us with the checks; 400 kHz about a quarter.
        EXPECT_LT(rig.clock.Now(), 2000000);
    }
}

} // namespace
} // namespace kestrin::bus
