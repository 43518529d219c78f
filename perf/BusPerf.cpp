// Measures the bus driver on the simulated bench: the calibrated delay against 5 µs, the
// engine's own cost per line operation with the line log off and on, a whole 24C256 read one
// transfer per byte, and short reads on a quiet and on a busy machine.
//
//   build/perf/kestrin-bus-perf [--quick] [--runs-only]
//
// --quick reads 2 KB of the 24C256 instead of all 32 KB; --runs-only measures only the reads
// under load (measurement 4 below).

#include "LoadWays.h"
#include "SclWatch.h"
#include "bus/TPI2C.h"
#include "platform/EventLoopPump.h"
#include "sim/Bench.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kestrin::perf::LoadAverage;

using Clock = std::chrono::steady_clock;
using kestrin::bus::TPI2C;

/// Forwards to the bench and counts register accesses: every line operation is exactly one
/// (the driver keeps what it wrote, so a line write is a write alone, a sample a read).
class CountingPort final : public kestrin::platform::PortIo {
  public:
    explicit CountingPort(kestrin::platform::PortIo& inner) : inner_(inner) {}
    std::uint8_t Read(std::uint16_t port) override {
        ++accesses;
        return inner_.Read(port);
    }
    void Write(std::uint16_t port, std::uint8_t value) override {
        ++accesses;
        inner_.Write(port, value);
    }
    std::uint16_t GetLptBase(int index) const override { return inner_.GetLptBase(index); }
    std::uint64_t accesses = 0;

  private:
    kestrin::platform::PortIo& inner_;
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct RunFigures {
    std::int32_t delayCount = 0;
    int violations = 0;
    double medianRatio = 0; ///< median delay / 5 µs
    double shortestRatio = 0;
    double sclKHz = 0;     ///< SCL rises over the transfer
    double sclPeakKHz = 0; ///< the shortest SCL period
    bool answered = false;
};

/// One run as a user's program makes it: the driver calibrates on a fresh bench, then reads 64
/// bytes of the 24C256 in one transfer at the calibrated delay.
RunFigures MeasureOneRun() {
    kestrin::sim::Bench bench(kestrin::sim::DefaultBenchConfig());
    kestrin::perf::SclWatch port(bench);
    port.SetWatching(false);
    port.KeepEach(true, 8192);
    kestrin::platform::SteadyTickCounter ticks;
    kestrin::platform::Beeper beeper;
    kestrin::platform::EventLoopPump pump;
    TPI2C driver({port, ticks, beeper, pump});
    driver.SetSignalMap(kestrin::platform::kPhilipsStandardMap);

    RunFigures f;
    f.delayCount = driver.DelayCount();
    std::array<std::uint8_t, 64> data{};
    bench.ResetTiming();
    port.Take();
    port.SetWatching(true);
    f.answered = driver.ReadBytes16(0xAE, 0x0000, 64, data);
    port.SetWatching(false);
    f.violations = bench.Timing().TotalViolations();

    kestrin::perf::SclWatch::Seen seen = port.Take();
    std::vector<double>& gaps = seen.gapsNs;
    if (!gaps.empty()) {
        std::sort(gaps.begin(), gaps.end());
        f.medianRatio = gaps[gaps.size() / 2] / 5000.0;
        f.shortestRatio = gaps.front() / 5000.0;
    }
    const auto& rises = seen.rises;
    if (rises.size() > 1) {
        f.sclKHz =
            static_cast<double>(rises.size() - 1) / Seconds(rises.back() - rises.front()) / 1000.0;
        double shortest = 1e9;
        for (std::size_t i = 1; i < rises.size(); ++i)
            shortest = std::min(shortest, Seconds(rises[i] - rises[i - 1]));
        f.sclPeakKHz = 1.0 / shortest / 1000.0;
    }
    return f;
}

constexpr int kRunsPerWay = 10;

void MeasureRuns(const char* way) {
    std::printf("\n%s (load average %s, %ld processors)\n", way, LoadAverage().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("  run  DelayCount  violations  median delay  shortest delay  SCL kHz (peak)\n");
    int withViolations = 0;
    double worstMedian = 0;
    double worstShortest = 1e9;
    for (int run = 1; run <= kRunsPerWay; ++run) {
        const RunFigures f = MeasureOneRun();
        withViolations += f.violations > 0 ? 1 : 0;
        worstMedian = std::max(worstMedian, f.medianRatio);
        worstShortest = std::min(worstShortest, f.shortestRatio);
        std::printf("  %3d  %10d  %10d  %6.3f x 5us  %8.3f x 5us  %6.1f (%5.1f)%s\n", run,
                    f.delayCount, f.violations, f.medianRatio, f.shortestRatio, f.sclKHz,
                    f.sclPeakKHz, f.answered ? "" : "  the 24C256 did not answer");
        std::fflush(stdout);
    }
    std::printf("  %s: %d of %d runs with violations (goal 0); median delay up to %.3f x 5us; "
                "shortest %.3f x 5us\n",
                way, withViolations, kRunsPerWay, worstMedian, worstShortest);
    std::fflush(stdout);
}

void MeasurePinnedRuns() {
    if (!kestrin::perf::RunPinnedBesideABusyLoop("--spin", {"--pinned-runs"}))
        std::printf("\npinned: taskset could not be started; part skipped\n");
}

void MeasureDelayEngineAndWholeRead(bool quick) {
    kestrin::sim::Bench bench(kestrin::sim::DefaultBenchConfig());
    CountingPort port(bench);
    kestrin::platform::SteadyTickCounter ticks;
    kestrin::platform::Beeper beeper;
    kestrin::platform::EventLoopPump pump;
    TPI2C driver({port, ticks, beeper, pump});
    driver.SetSignalMap(kestrin::platform::kPhilipsStandardMap);
    const std::int32_t calibrated = driver.DelayCount();

    // 1. The calibrated delay, timed by the same clock in many batches. On a shared machine a
    //    batch runs slower or faster with what else the processor does, so the median is the
    //    figure and the shortest and longest batch show the spread.
    constexpr int kBatches = 40;
    constexpr int kDelaysPerBatch = 5000;
    std::vector<double> perDelayUs;
    for (int b = 0; b < kBatches; ++b) {
        const auto d0 = Clock::now();
        for (int i = 0; i < kDelaysPerBatch; ++i)
            driver.BusDelay();
        perDelayUs.push_back(Seconds(Clock::now() - d0) / kDelaysPerBatch * 1e6);
    }
    std::sort(perDelayUs.begin(), perDelayUs.end());
    const double medianUs = perDelayUs[perDelayUs.size() / 2];
    std::printf("calibrated DelayCount     %d\n", calibrated);
    std::printf("one bus delay             %.3f us (ratio to 5 us: %.3f, goal 0.97 to 1.03; "
                "batches %.3f to %.3f)\n",
                medianUs, medianUs / 5.0, perDelayUs.front() / 5.0, perDelayUs.back() / 5.0);

    // 2. The engine's own cost per line operation, with no delay at all: with the line log
    //    off, as the driver normally runs, and on, as while the wire window records a run.
    driver.SetDelayCount(0);
    const std::array<kestrin::bus::TBusCmd, 5> cmds{0x01A0, 0x0000, 0x01A1, 0x02FF, 0x0AFF};
    std::array<kestrin::bus::TBusCmd, 5> results{};
    constexpr int kLines = 20000;
    const auto measure = [&](bool logOn, const char* name) {
        driver.Log().SetEnabled(logOn);
        port.accesses = 0;
        const auto e0 = Clock::now();
        for (int i = 0; i < kLines; ++i)
            driver.ExecuteCommands(5, cmds, results);
        const double engineS = Seconds(Clock::now() - e0);
        driver.Log().SetEnabled(false);
        std::printf("line operations, %-8s %llu in %.3f s: %.1f ns each (goal under 100 ns)\n",
                    name, static_cast<unsigned long long>(port.accesses), engineS,
                    engineS / static_cast<double>(port.accesses) * 1e9);
        if ((results[2] & kestrin::bus::bcAck) == 0)
            std::printf("warning: the 24C02 did not answer\n");
    };
    measure(false, "log off");
    measure(true, "log on");
    measure(false, "log off");
    std::printf("line log                  %zu events kept of the last run, %llu pushed out\n",
                driver.Log().Size(), static_cast<unsigned long long>(driver.Log().Dropped()));

    // 3. A 24C256 read one transfer per byte at the calibrated delay, under the timing checker.
    driver.SetDelayCount(calibrated);
    const int bytes = quick ? 2048 : 32768;
    bench.ResetTiming();
    std::array<std::uint8_t, 1> buffer{};
    int answered = 0;
    const auto r0 = Clock::now();
    for (int a = 0; a < bytes; ++a) {
        answered += driver.ReadBytes16(0xAE, static_cast<std::uint16_t>(a), 1, buffer) ? 1 : 0;
    }
    const double readS = Seconds(Clock::now() - r0);
    // Per byte on the wire: device address, two word-address bytes, read address and the data
    // byte, nine clocks each.
    const double clocks = 45.0 * bytes;
    std::printf("24C256 read, %d bytes  %.2f s, %d answered; payload %.0f bit/s, SCL %.0f Hz\n",
                bytes, readS, answered, bytes * 8 / readS, clocks / readS);
    std::printf("standard-mode violations  %d (goal 0)\n", bench.Timing().TotalViolations());
    std::fputs(bench.TimingReport().c_str(), stdout);
}

} // namespace

int main(int argc, char** argv) {
    bool quick = false;
    bool runsOnly = false;
    // The pinned way's two children, started by MeasurePinnedRuns with the parent's id.
    if (argc == 3 &&
        (std::strcmp(argv[1], "--spin") == 0 || std::strcmp(argv[1], "--pinned-runs") == 0)) {
        kestrin::perf::EndWithParent(static_cast<pid_t>(std::atol(argv[2])));
        if (std::strcmp(argv[1], "--spin") == 0) kestrin::perf::Spin();
        QCoreApplication app(argc, argv);
        MeasureRuns("pinned to one processor that a busy loop shares");
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--runs-only") == 0) {
            runsOnly = true;
        } else {
            std::fprintf(stderr,
                         "kestrin-bus-perf: unknown argument '%s'\n"
                         "usage: kestrin-bus-perf [--quick] [--runs-only]\n",
                         argv[i]);
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    if (!runsOnly) MeasureDelayEngineAndWholeRead(quick);

    // 4. A 64-byte read of the 24C256 in one transfer, each run with its own calibration, as a
    //    program started on a quiet and on a busy machine would make it.
    std::printf("\n64-byte reads of the 24C256, %d runs each way; goal: 0 violations in every "
                "run, median delay at most 1.10 x 5us when idle\n",
                kRunsPerWay);
    MeasureRuns("idle");
    const std::vector<pid_t> busy = kestrin::perf::StartBusyProcesses(12);
    MeasureRuns("with 12 busy processes");
    kestrin::perf::StopProcesses(busy);
    std::fflush(stdout);
    MeasurePinnedRuns();
    return 0;
}
