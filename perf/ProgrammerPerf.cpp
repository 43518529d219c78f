// Measures the EEPROM programmer on the simulated bench on the real clock: a whole 24C256 (at
// AE) and a whole 24C02 (at A0) written page by page, verified and read sequentially. Each
// time is printed beside the bus-time floor: 9 bits a byte (address bytes included) and the
// 5 ms write cycle of every page, a bit being one clock period when clocked (10 us at 100k,
// 2.5 us at 400k) and 3 delays on the delay loop. The delay is the one the run itself had:
// the mean time from each write that raised SCL to the driver's next port access, which is
// one bus delay, over every bit of the run.
//
//   build/perf/kestrin-programmer-perf [--quick] [--speed 100k|400k]
//
// --quick takes the first 4 KB of the 24C256 instead of all 32 KB; without --speed the
// driver runs the calibrated delay loop.

#include "PerfBench.h"
#include "chips/ChipCatalogue.h"
#include "eeprom/Programmer.h"
#include "eeprom/TransferPlan.h"
#include "sim/Eeprom.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace kestrin;
using perf::Clock;
using perf::Seconds;

constexpr double kWriteCycleSeconds = 0.005; // the bench's default WriteTime
constexpr int kDelaysPerBit = 3;
constexpr int kBitsPerByte = 9;

/// Forwards to the bench and times, after every write that raises SCL, the gap to the next
/// access: on the delay loop that is the one delay before SCL is sampled.
class DelayWatch final : public platform::PortIo {
  public:
    explicit DelayWatch(sim::Bench& bench) : bench_(bench) {}
    std::uint8_t Read(std::uint16_t port) override {
        EndGap();
        return bench_.Read(port);
    }
    void Write(std::uint16_t port, std::uint8_t value) override {
        EndGap();
        const bool before = bench_.Scl();
        bench_.Write(port, value);
        if (!before && bench_.Scl()) {
            gapStart_ = Clock::now();
            inGap_ = true;
        }
    }
    std::uint16_t GetLptBase(int index) const override { return bench_.GetLptBase(index); }
    /// The mean gap since the last call, in seconds; how many.
    std::pair<double, std::uint64_t> TakeMean() {
        const auto mean = std::pair(count_ ? sum_ / static_cast<double>(count_) : 0.0, count_);
        sum_ = 0;
        count_ = 0;
        return mean;
    }

  private:
    void EndGap() {
        if (!inGap_) return;
        inGap_ = false;
        sum_ += std::chrono::duration<double>(Clock::now() - gapStart_).count();
        ++count_;
    }
    sim::Bench& bench_;
    bool inGap_ = false;
    Clock::time_point gapStart_;
    double sum_ = 0;
    std::uint64_t count_ = 0;
};

/// Bytes on the wire of the page writes, and how many pages.
double WriteFloor(const chips::ChipInfo& chip, std::uint32_t length, double byteSeconds) {
    double seconds = 0;
    for (const auto& page : eeprom::SplitWrites(chip, 0, length)) {
        seconds += (1 + chip.wordAddressBytes + page.length) * byteSeconds;
        seconds += kWriteCycleSeconds;
    }
    return seconds;
}

/// A sequential read sends the write address, the word address and the read address.
double ReadFloor(const chips::ChipInfo& chip, std::uint32_t length, double byteSeconds) {
    double seconds = 0;
    for (const auto& piece : eeprom::SplitReads(chip, 0, length))
        seconds += (2 + chip.wordAddressBytes + piece.length) * byteSeconds;
    return seconds;
}

struct Times {
    double write, verify, read;
    double writeDelay, verifyDelay, readDelay; ///< the mean delay of each, on the delay loop
    bool equal;
};

Times Run(bus::TPI2C& driver, DelayWatch& watch, platform::TickCounter& ticks,
          const chips::ChipInfo& chip, std::uint8_t adr, std::uint32_t length) {
    const std::vector<std::uint8_t> data = perf::PseudoRandomBytes(length, 11);
    eeprom::Programmer programmer(driver, ticks, chip, adr);
    const auto range = eeprom::ChipRange::Whole(0, data);
    Times t{};
    watch.TakeMean();
    auto t0 = Clock::now();
    const auto write = programmer.Write(range);
    t.write = Seconds(t0);
    t.writeDelay = watch.TakeMean().first;
    t0 = Clock::now();
    const auto verify = programmer.Verify(range);
    t.verify = Seconds(t0);
    t.verifyDelay = watch.TakeMean().first;
    std::vector<std::uint8_t> back(length);
    t0 = Clock::now();
    const auto read = programmer.Read(0, back);
    t.read = Seconds(t0);
    t.readDelay = watch.TakeMean().first;
    t.equal = write.Completed() && verify.Completed() && verify.differences == 0 &&
              read.Completed() && back == data;
    return t;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool quick = false;
    bus::BusSpeed speed = bus::BusSpeed::DelayLoop;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--speed") == 0 && i + 1 < argc &&
                   bus::SpeedFromOption(argv[i + 1])) {
            speed = *bus::SpeedFromOption(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: kestrin-programmer-perf [--quick] [--speed 100k|400k]\n");
            return 2;
        }
    }

    sim::Bench bench(sim::DefaultBenchConfig());
    DelayWatch watch(bench);
    platform::SteadyTickCounter ticks;
    platform::Beeper beeper;
    perf::NoPump pump;
    bus::TPI2CServices services{watch, ticks, beeper, pump};
    // Clocked, the driver starts without the calibration, as kestrin-cli does.
    if (speed != bus::BusSpeed::DelayLoop) services.calibration = bus::DelayCalibration{};
    bus::TPI2C driver(services);
    driver.SetSignalMap(platform::kPhilipsStandardMap);
    driver.SetSpeed(speed);
    bench.SetTimingMode(bus::ModeOf(speed));

    const chips::ChipInfo& big = *chips::FindChip("24C256");
    const chips::ChipInfo& small = *chips::FindChip("24C02");
    const std::uint32_t bigLength = quick ? 4096 : big.size;

    const Times bigTimes = Run(driver, watch, ticks, big, 0xAE, bigLength);
    const Times smallTimes = Run(driver, watch, ticks, small, 0xA0, small.size);

    const bool clocked = speed != bus::BusSpeed::DelayLoop;
    const double period = speed == bus::BusSpeed::Fast ? 2.5e-6 : 10e-6;
    // A byte on the wire: nine clock periods, or nine bits of three of the run's own delays.
    const auto byte = [&](double delay) {
        return kBitsPerByte * (clocked ? period : kDelaysPerBit * delay);
    };
    if (clocked) {
        std::printf("clocked at %s: a byte %.1f us at the least\n",
                    std::string(bus::OptionText(speed)).c_str(), byte(0) * 1e6);
    } else {
        std::printf("DelayCount %d; each job's floor from its own mean delay, a byte 27 delays\n",
                    static_cast<int>(driver.DelayCount()));
    }
    const auto print = [&](const char* what, std::uint32_t bytes, double seconds, double delay,
                           double floor) {
        std::printf("  %-6s %6u bytes  %7.3f s  %7.0f B/s   ", what, bytes, seconds,
                    bytes / seconds);
        if (!clocked) std::printf("delay %.3f us  ", delay * 1e6);
        std::printf("floor %7.3f s   %.3f x floor\n", floor, seconds / floor);
    };
    for (const auto& [chip, length, t] :
         {std::tuple(&big, bigLength, bigTimes), std::tuple(&small, small.size, smallTimes)}) {
        std::printf("%s:\n", std::string(chip->name).c_str());
        print("write", length, t.write, t.writeDelay,
              WriteFloor(*chip, length, byte(t.writeDelay)));
        print("verify", length, t.verify, t.verifyDelay,
              ReadFloor(*chip, length, byte(t.verifyDelay)));
        print("read", length, t.read, t.readDelay, ReadFloor(*chip, length, byte(t.readDelay)));
        if (clocked) {
            // The data bytes alone, nine clocks each: the floor a whole-chip read is held to.
            std::printf("  read against the data bytes alone (%u x 9 clocks): %.3f x %.3f s\n",
                        length, t.read / (length * byte(0)), length * byte(0));
        }
    }
    std::printf("timing violations: %s\n", bench.TimingReport().c_str());
    const bool ok = bigTimes.equal && smallTimes.equal;
    std::printf("contents %s\n", ok ? "written, verified and read back equal" : "DIFFER");
    return ok ? 0 : 1;
}
