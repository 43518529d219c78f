// Measures clocked timing on the simulated bench: 64-byte reads of the 24C256 in one transfer
// at 100 kHz and at 400 kHz, ten runs each, three ways in one run of the program: on the
// machine as it is ("idle"), beside more busy processes than there are processors, and
// pinned to one processor that a busy loop shares. Per run: the timing checker's violations
// against the minima of the run's mode, SCL's rate inside the bytes (the eight periods
// between the nine rises of each byte with its acknowledge) against the mode's 100 or
// 400 kHz, and the shortest such period.
//
//   build/perf/kestrin-clocked-perf [--port-access-ns N]
//
// --port-access-ns N sets the bench's own [Bench] PortAccessNs: every register access takes
// N ns before it acts (about 1000 on an ISA or LPC port), so that the figures say what a
// real port gives.

#include "LoadWays.h"
#include "bus/TPI2C.h"
#include "platform/EventLoopPump.h"
#include "sim/Bench.h"
#include "sim/LineListener.h"
#include "wire/WireDecoder.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace kestrin;
using bus::BusSpeed;

/// The run's line changes. The room for them is taken, and its pages touched, before the run:
/// a vector that grew inside a line change (a copy, fresh pages faulted in) would lengthen
/// the phase that change opens by the benchmark's own bookkeeping.
struct Changes final : sim::LineListener {
    Changes() {
        seen.resize(kRoom);
        seen.clear();
    }
    void OnLineChange(const platform::LineChange& c) override { seen.push_back(c); }
    static constexpr std::size_t kRoom = 1 << 16; // a 64-byte read makes some 1500
    std::vector<platform::LineChange> seen;
};

struct RunFigures {
    int violations = 0;
    double hz = 0;               ///< SCL inside the bytes
    std::int64_t shortestNs = 0; ///< the shortest period inside a byte
    int shortPeriods = 0;        ///< periods inside bytes below the mode's 1 / fSCL max
    bool answered = false;
};

double ModeHz(BusSpeed speed) {
    return speed == BusSpeed::Fast ? 400000.0 : 100000.0;
}

/// One run as kestrin-cli makes it: a fresh bench, a driver that does not calibrate, clocked.
RunFigures MeasureOneRun(BusSpeed speed, std::int64_t accessNs) {
    sim::BenchConfig config = sim::DefaultBenchConfig();
    config.portAccessNs = static_cast<std::int32_t>(accessNs);
    sim::Bench bench(config);
    Changes changes;
    bench.AttachObserver(changes);
    platform::SteadyTickCounter ticks;
    platform::Beeper beeper;
    platform::EventLoopPump pump;
    bus::TPI2CServices services{bench, ticks, beeper, pump};
    services.calibration = bus::DelayCalibration{};
    RunFigures f;
    {
        bus::TPI2C driver(services);
        driver.SetSignalMap(platform::kPhilipsStandardMap);
        driver.SetSpeed(speed);
        bench.SetTimingMode(bus::ModeOf(speed));
        driver.CheckBus();
        bench.ResetTiming();
        changes.seen.clear();
        std::array<std::uint8_t, 64> data{};
        f.answered = driver.ReadBytes16(0xAE, 0x0000, 64, data);
        f.violations = bench.Timing().TotalViolations();
    }
    bench.DetachObserver(changes);

    const wire::WireDecoding decoding = wire::DecodeWire(changes.seen, bus::ModeOf(speed));
    std::vector<std::int64_t> rises;
    for (const platform::LineChange& c : changes.seen)
        if (c.IsClockRise()) rises.push_back(c.timeNs);
    const std::int64_t tScl = static_cast<std::int64_t>(1e9 / ModeHz(speed) + 0.5);
    std::int64_t sum = 0;
    int periods = 0;
    f.shortestNs = 0;
    for (std::size_t e = 0; e + 1 < decoding.events.size(); ++e) {
        const wire::WireEvent& byte = decoding.events[e];
        const wire::WireEvent& ack = decoding.events[e + 1];
        const bool isByte =
            byte.kind == wire::WireEventKind::Address || byte.kind == wire::WireEventKind::Data;
        if (!isByte ||
            (ack.kind != wire::WireEventKind::Ack && ack.kind != wire::WireEventKind::Nack)) {
            continue;
        }
        std::int64_t previous = -1;
        for (const std::int64_t r : rises) {
            if (r <= byte.beginNs || r > ack.endNs) continue;
            if (previous >= 0) {
                const std::int64_t period = r - previous;
                sum += period;
                ++periods;
                if (f.shortestNs == 0 || period < f.shortestNs) f.shortestNs = period;
                if (period < tScl) ++f.shortPeriods;
            }
            previous = r;
        }
    }
    if (periods > 0) f.hz = periods / (static_cast<double>(sum) / 1e9);
    return f;
}

constexpr int kRunsPerWay = 10;

void MeasureRuns(const char* way, std::int64_t accessNs) {
    std::printf("\n%s (load average %s, %ld processors), [Bench] PortAccessNs=%lld\n", way,
                perf::LoadAverage().c_str(), sysconf(_SC_NPROCESSORS_ONLN),
                static_cast<long long>(accessNs));
    for (const BusSpeed speed : {BusSpeed::Standard, BusSpeed::Fast}) {
        const double goal = speed == BusSpeed::Fast ? 0.90 : 0.95;
        std::printf("  %s:  run  violations  SCL in bytes  ratio  shortest period  short periods\n",
                    std::string(bus::OptionText(speed)).c_str());
        int withViolations = 0;
        int shortTotal = 0;
        double lowest = 1e9;
        double highest = 0;
        std::int64_t shortest = 0;
        for (int run = 1; run <= kRunsPerWay; ++run) {
            const RunFigures f = MeasureOneRun(speed, accessNs);
            const double ratio = f.hz / ModeHz(speed);
            withViolations += f.violations > 0 ? 1 : 0;
            shortTotal += f.shortPeriods;
            lowest = std::min(lowest, ratio);
            highest = std::max(highest, ratio);
            if (shortest == 0 || f.shortestNs < shortest) shortest = f.shortestNs;
            std::printf("        %3d  %10d  %8.1f kHz  %5.3f  %10.3f us  %13d%s\n", run,
                        f.violations, f.hz / 1000.0, ratio,
                        static_cast<double>(f.shortestNs) / 1000.0, f.shortPeriods,
                        f.answered ? "" : "  the 24C256 did not answer");
            std::fflush(stdout);
        }
        std::printf("  %s %s: %d of %d runs with violations, %d short periods (goal 0 and 0); SCL "
                    "in bytes %.3f to %.3f of %.0f kHz (goal at least %.2f when idle); shortest "
                    "period %.3f us\n",
                    way, std::string(bus::OptionText(speed)).c_str(), withViolations, kRunsPerWay,
                    shortTotal, lowest, highest, ModeHz(speed) / 1000.0, goal,
                    static_cast<double>(shortest) / 1000.0);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    // The pinned way's two children, started with the parent's id last.
    if (argc == 3 && std::strcmp(argv[1], "--spin") == 0) {
        perf::EndWithParent(static_cast<pid_t>(std::atol(argv[2])));
        perf::Spin();
    }
    if (argc == 4 && std::strcmp(argv[1], "--pinned-runs") == 0) {
        perf::EndWithParent(static_cast<pid_t>(std::atol(argv[3])));
        QCoreApplication app(argc, argv);
        MeasureRuns("pinned to one processor that a busy loop shares", std::atoll(argv[2]));
        return 0;
    }
    std::int64_t accessNs = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port-access-ns") == 0 && i + 1 < argc) {
            char* end = nullptr;
            accessNs = std::strtoll(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0' || accessNs < 0 ||
                accessNs > sim::kMaxPortAccessNs) {
                std::fprintf(stderr, "kestrin-clocked-perf: --port-access-ns takes 0 to %d\n",
                             static_cast<int>(sim::kMaxPortAccessNs));
                return 2;
            }
        } else {
            std::fprintf(stderr,
                         "kestrin-clocked-perf: unknown argument '%s'\n"
                         "usage: kestrin-clocked-perf [--port-access-ns N]\n",
                         argv[i]);
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    std::printf("64-byte reads of the 24C256 in one transfer, clocked, %d runs each way and "
                "speed\n",
                kRunsPerWay);
    MeasureRuns("idle", accessNs);
    const int busyCount = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)) + 1;
    const std::vector<pid_t> busy = perf::StartBusyProcesses(busyCount);
    const std::string busyWay = "with " + std::to_string(busyCount) + " busy processes";
    MeasureRuns(busyWay.c_str(), accessNs);
    perf::StopProcesses(busy);
    std::fflush(stdout);
    if (!perf::RunPinnedBesideABusyLoop("--spin", {"--pinned-runs", std::to_string(accessNs)})) {
        std::printf("\npinned: taskset could not be started; part skipped\n");
    }
    return 0;
}
