// The timing checker against the standard-mode minima, and the VCD trace's exact form.
#include "TestMaster.h"

#include "sim/Bench.h"
#include "sim/VcdTrace.h"

#include "platform/AtomicFile.h"
#include "support/FileFaults.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace kestrin::sim {
namespace {

BenchConfig BareBench(platform::SignalMap map = platform::kPhilipsStandardMap) {
    BenchConfig config;
    config.wiring = map;
    return config;
}

// One scripted transaction with every interval the checker judges, each step named by the
// interval that ends at it. All gaps default to 5 us, which meets every minimum.
struct Step {
    const char* gap;
    bool sda; // which line moves
    bool level;
};
constexpr Step kScript[] = {
    {"first-start", true, false},                           // S
    {"tHD;STA", false, false},     {"to-data", true, true}, // data bit 1 while SCL is low
    {"tSU;DAT", false, true}, // SCL rises: also ends tLOW with the step before
    {"tHIGH", false, false},       {"tLOW", false, true}, // a second clock without a data change
    {"tSU;STA", true, false},                             // Sr
    {"tHD;STA(Sr)", false, false}, {"to-rise", false, true},   {"tSU;STO", true, true},    // P
    {"tBUF", true, false},                                                                 // S
    {"tHD;STA(2)", false, false},  {"to-rise-2", false, true}, {"tSU;STO(2)", true, true}, // P
};

void RunScript(Bench& bench, ManualBenchClock& clock, const std::map<std::string, int>& gaps) {
    test::TestMaster master(bench, clock);
    for (const Step& step : kScript) {
        const auto it = gaps.find(step.gap);
        clock.Advance(it == gaps.end() ? 5000 : it->second);
        if (step.sda) {
            master.SetSda(step.level);
        } else {
            master.SetScl(step.level);
        }
    }
}

struct ShortCase {
    const char* name;
    std::map<std::string, int> gaps;
    TimingParameter expected;
};

void PrintTo(const ShortCase& c, std::ostream* os) {
    *os << c.name;
}

class SimTiming : public ::testing::TestWithParam<ShortCase> {};

TEST_P(SimTiming, CountsExactlyTheIntervalThatFallsShort) {
    ManualBenchClock clock;
    Bench bench(BareBench(), &clock);
    BusTranscript& transcript = bench.StartTranscript();
    RunScript(bench, clock, GetParam().gaps);
    // One data clock; the clock pulses of Sr and P carry no bit.
    ASSERT_EQ(transcript.Text(), "S ?1 Sr P S P");
    for (const TimingLimit& limit : StandardModeLimits()) {
        EXPECT_EQ(bench.Timing().Violations(limit.parameter),
                  limit.parameter == GetParam().expected ? 1 : 0)
            << limit.name;
    }
    EXPECT_EQ(bench.Timing().Transactions(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimTiming,
    // A short tLOW or tHIGH comes with a longer other half of the clock, so that the period
    // stays 10 us; a period short of it with both halves long enough is tSCL's alone.
    ::testing::Values(ShortCase{"tLOW", {{"tLOW", 4699}, {"tHIGH", 5400}}, TimingParameter::tLOW},
                      ShortCase{"tHIGH", {{"tHIGH", 3999}, {"tLOW", 6100}}, TimingParameter::tHIGH},
                      ShortCase{"tSCL", {{"tHIGH", 4000}, {"tLOW", 5999}}, TimingParameter::tSCL},
                      ShortCase{"tSU_STA", {{"tSU;STA", 4699}}, TimingParameter::tSU_STA},
                      ShortCase{"tHD_STA", {{"tHD;STA", 3999}}, TimingParameter::tHD_STA},
                      ShortCase{
                          "tHD_STA_repeated", {{"tHD;STA(Sr)", 100}}, TimingParameter::tHD_STA},
                      ShortCase{"tSU_STO", {{"tSU;STO", 3999}}, TimingParameter::tSU_STO},
                      ShortCase{"tBUF", {{"tBUF", 4699}}, TimingParameter::tBUF},
                      ShortCase{"tSU_DAT", {{"tSU;DAT", 249}}, TimingParameter::tSU_DAT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimTiming, ExactMinimaAndProperSpacingCountNothing) {
    ManualBenchClock clock;
    Bench bench(BareBench(), &clock);
    RunScript(bench, clock,
              {{"tHD;STA", 4000},
               {"tSU;DAT", 250},
               {"to-data", 4450},
               {"tHIGH", 4000},
               {"tLOW", 6000},
               {"tSU;STA", 4700},
               {"tSU;STO", 4000},
               {"tBUF", 4700}});
    EXPECT_EQ(bench.Timing().TotalViolations(), 0);

    // A whole random read by a master with 5 us steps.
    BenchConfig config = BareBench();
    config.devices = {MakeDevice("24C02", 0xA0)};
    Bench eeprom(config, &clock);
    test::TestMaster master(eeprom, clock);
    EXPECT_EQ(master.ReadAt(0xA0, {0x00}, 2).size(), 2u);
    EXPECT_EQ(eeprom.Timing().TotalViolations(), 0);
    EXPECT_EQ(eeprom.Timing().Transactions(), 1);
    EXPECT_EQ(eeprom.TimingReport(),
              "timing: 1 transaction against the standard-mode minima, no violations\n");
}

// Fast mode's minima are a quarter or less of standard mode's; the clock period is 2.5 us.
TEST(SimTiming, AFastModeRunIsHeldToTheFastModeMinima) {
    ManualBenchClock clock;
    Bench bench(BareBench(), &clock);
    bench.SetTimingMode(platform::I2cMode::Fast);
    std::map<std::string, int> gaps;
    for (const Step& step : kScript)
        gaps[step.gap] = 1300;
    RunScript(bench, clock, gaps);
    EXPECT_EQ(bench.Timing().TotalViolations(), 0) << bench.TimingReport();
    gaps["tHIGH"] = 599;
    gaps["tLOW"] = 1899;
    RunScript(bench, clock, gaps);
    EXPECT_EQ(bench.Timing().Violations(TimingParameter::tHIGH), 1);
    EXPECT_EQ(bench.Timing().Violations(TimingParameter::tSCL), 1) << "1.899 + 0.599 us";
    EXPECT_EQ(bench.Timing().TotalViolations(), 2);
    EXPECT_EQ(bench.TimingReport(),
              "timing: 4 transactions against the fast-mode minima, 2 violations\n"
              "  tHIGH    1 below 0.600 us, shortest 0.599 us\n"
              "  tSCL     1 below 2.500 us, shortest 2.498 us\n");

    bench.SetTimingMode(platform::I2cMode::Standard);
    bench.ResetTiming();
    gaps["tHIGH"] = gaps["tLOW"] = 1300;
    RunScript(bench, clock, gaps);
    EXPECT_GT(bench.Timing().TotalViolations(), 5) << "the same run in standard mode";
}

TEST(SimTiming, ReportNamesEachShortParameterWithItsShortestInterval) {
    ManualBenchClock clock;
    Bench bench(BareBench(), &clock);
    RunScript(bench, clock, {{"tLOW", 3100}, {"tHIGH", 6900}, {"tSU;DAT", 100}});
    RunScript(bench, clock, {{"tLOW", 2500}, {"tHIGH", 7500}});
    EXPECT_EQ(bench.TimingReport(),
              "timing: 4 transactions against the standard-mode minima, 3 violations\n"
              "  tLOW     2 below 4.700 us, shortest 2.500 us\n"
              "  tSU;DAT  1 below 0.250 us, shortest 0.100 us\n");
    bench.ResetTiming();
    EXPECT_EQ(bench.Timing().TotalViolations(), 0);
}

class SimTrace : public ::testing::Test {
  protected:
    std::filesystem::path Path() const {
        return std::filesystem::path(dir.path().toStdString()) / "t.vcd";
    }
    std::string Read() const {
        std::ifstream in(Path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    QTemporaryDir dir;
};

constexpr const char* kHeader =
    "$comment Kestrin simulated bench: SDA and SCL bus levels, charge-pump bit $end\n"
    "$timescale 1 ns $end\n"
    "$var wire 1 \" scl $end\n"
    "$var wire 1 ! sda $end\n"
    "$var wire 1 # cp $end\n"
    "$enddefinitions $end\n";

TEST_F(SimTrace, StartAndStopWithValuesAtZeroAndALastTimestamp) {
    ManualBenchClock clock(7000);
    Bench bench(BareBench(), &clock);
    test::TestMaster master(bench, clock);
    bench.StartTrace(Path());
    clock.Advance(500);
    master.SetSda(false); // start
    clock.Advance(4000);
    master.SetScl(false);
    master.SetSda(true); // same instant: one timestamp
    clock.Advance(300);
    master.SetScl(true);
    clock.Advance(1200);
    bench.StopTrace();
    EXPECT_EQ(Read(), std::string(kHeader) + "#0\n1\"\n1!\n0#\n"
                                             "#500\n0!\n"
                                             "#4500\n0\"\n1!\n"
                                             "#4800\n1\"\n"
                                             "#6000\n");
}

TEST_F(SimTrace, BusLevelsAfterTheAdapterAndTheChargePumpBit) {
    ManualBenchClock clock;
    BenchConfig config = BareBench(platform::kMirTronicMap);
    config.sdaLowFault = true;
    Bench bench(config, &clock);
    bench.StartTrace(Path());
    clock.Advance(10);
    bench.Write(0x378, static_cast<std::uint8_t>(bench.Read(0x378) | 0x01)); // charge pump
    clock.Advance(10);
    bench.Write(0x378, static_cast<std::uint8_t>(bench.Read(0x378) & ~0x80)); // SCL low
    bench.SetSdaLowFault(false);
    bench.StopTrace(); // no time after the last change: one nanosecond later
    EXPECT_EQ(Read(), std::string(kHeader) + "#0\n1\"\n0!\n0#\n"
                                             "#10\n1#\n"
                                             "#20\n0\"\n1!\n"
                                             "#21\n");
    EXPECT_FALSE(bench.Tracing());
}

TEST_F(SimTrace, ATraceFromTheFirstEdgeLeavesOutTheTimeBeforeIt) {
    ManualBenchClock clock(7000);
    BenchConfig config = BareBench(platform::kMirTronicMap);
    Bench bench(config, &clock);
    bench.StartTrace(Path(), Bench::TraceStart::AtFirstEdge);
    clock.AdvanceMs(1000);                                                   // a calibration
    bench.Write(0x378, static_cast<std::uint8_t>(bench.Read(0x378) | 0x01)); // charge pump
    clock.Advance(500);
    bench.Write(0x378, static_cast<std::uint8_t>(bench.Read(0x378) & ~0x80)); // SCL low
    clock.Advance(300);
    bench.StopTrace();
    // #0 lies the lead before the first edge; the pump's earlier move is its level there.
    EXPECT_EQ(Read(), std::string(kHeader) + "#0\n1\"\n1!\n1#\n"
                                             "#10000\n0\"\n"
                                             "#10300\n");
}

TEST_F(SimTrace, AFileThatCannotBeWrittenIsAClearError) {
    ManualBenchClock clock;
    Bench bench(BareBench(), &clock);
    const auto bad = std::filesystem::path(dir.path().toStdString()) / "missing" / "t.vcd";
    try {
        bench.StartTrace(bad);
        FAIL() << "no error";
    } catch (const TraceError& e) {
        EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(bench.Tracing());
}

// A trace over an older one that cannot be finished: the error names the file and the
// system's reason, and the older trace stays whole, with no temporary file beside it.
TEST_F(SimTrace, ATraceThatCannotBeWrittenKeepsTheOldOneAndSaysWhy) {
    const std::string old = "an older trace\n";
    testing::WriteBytes(Path(), old);
    const auto names = testing::NamesIn(dir.path().toStdString());
    ManualBenchClock clock;
    Bench bench(BareBench(), &clock);
    test::TestMaster master(bench, clock);
    std::string message;
    ASSERT_TRUE(testing::WithFileSizeLimit(4096, [&] {
        try {
            bench.StartTrace(Path());
            for (int i = 0; i < 20000; ++i) { // some 200 KiB of changes, past the limit
                clock.Advance(1000);
                master.SetSda(i % 2 == 0);
            }
            bench.StopTrace();
        } catch (const TraceError& e) {
            message = e.what();
        }
    }));
    EXPECT_EQ(message,
              "Cannot write the trace file " + Path().string() + ": " + std::strerror(EFBIG));
    EXPECT_EQ(Read(), old);
    EXPECT_EQ(testing::NamesIn(dir.path().toStdString()), names);

    ::chmod(Path().c_str(), 0444);
    try {
        bench.StartTrace(Path());
        FAIL() << "a read-only trace was replaced";
    } catch (const TraceError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write the trace file " + Path().string() + ": " +
                                             platform::kReadOnlyReason);
    }
    EXPECT_EQ(Read(), old);
}

// kestrin-cli flushes the bench at its end and reports what failed; the trace's close after
// that must not tell the same failure a second time.
TEST_F(SimTrace, AFailureThatAFlushReportedIsNotReportedAgainAtTheClose) {
    const std::string old = "an older trace\n";
    testing::WriteBytes(Path(), old);
    ManualBenchClock clock;
    Bench bench(BareBench(), &clock);
    test::TestMaster master(bench, clock);
    int reports = 0;
    ASSERT_TRUE(testing::WithFileSizeLimit(4096, [&] {
        bench.StartTrace(Path());
        for (int i = 0; i < 20000; ++i) {
            clock.Advance(1000);
            master.SetSda(i % 2 == 0);
        }
        for (const auto& end : {std::function<void()>([&] { bench.Flush(); }),
                                std::function<void()>([&] { bench.StopTrace(); })}) {
            try {
                end();
            } catch (const TraceError&) {
                ++reports;
            }
        }
    }));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(Read(), old);
    EXPECT_FALSE(bench.Tracing());
}

} // namespace
} // namespace kestrin::sim
