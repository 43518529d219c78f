// Measures the bus driver on the simulated bench: the calibrated delay against 5 µs, the
// engine's own cost per line operation, and a whole 24C256 read one transfer per byte.
//
//   build/perf/kestrin-bus-perf [--quick]
//
// --quick reads 2 KB of the 24C256 instead of all 32 KB.

#include "bus/TPI2C.h"
#include "platform/EventLoopPump.h"
#include "sim/Bench.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using kestrin::bus::TPI2C;

/// Forwards to the bench and counts register reads: every line operation reads exactly one
/// register (a write is a read-modify-write, a sample a read).
class CountingPort final : public kestrin::platform::PortIo {
  public:
    explicit CountingPort(kestrin::platform::PortIo& inner) : inner_(inner) {}
    std::uint8_t Read(std::uint16_t port) override {
        ++reads;
        return inner_.Read(port);
    }
    void Write(std::uint16_t port, std::uint8_t value) override { inner_.Write(port, value); }
    std::uint16_t GetLptBase(int index) const override { return inner_.GetLptBase(index); }
    std::uint64_t reads = 0;

  private:
    kestrin::platform::PortIo& inner_;
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;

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

    // 2. The engine's own cost per line operation, with no delay at all.
    driver.SetDelayCount(0);
    const std::array<kestrin::bus::TBusCmd, 5> cmds{0x01A0, 0x0000, 0x01A1, 0x02FF, 0x0AFF};
    std::array<kestrin::bus::TBusCmd, 5> results{};
    constexpr int kLines = 20000;
    port.reads = 0;
    const auto e0 = Clock::now();
    for (int i = 0; i < kLines; ++i)
        driver.ExecuteCommands(5, cmds, results);
    const double engineS = Seconds(Clock::now() - e0);
    std::printf("line operations           %llu in %.3f s: %.1f ns each (goal under 100 ns)\n",
                static_cast<unsigned long long>(port.reads), engineS,
                engineS / static_cast<double>(port.reads) * 1e9);
    if ((results[2] & kestrin::bus::bcAck) == 0) std::printf("warning: the 24C02 did not answer\n");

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
    return 0;
}
