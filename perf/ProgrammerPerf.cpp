// Measures the EEPROM programmer on the simulated bench at the calibrated delay, on the real
// clock: a whole 24C256 (at AE) and a whole 24C02 (at A0) written page by page, verified and
// read sequentially. Each time is printed beside the bus-time floor, worked out from the delay
// as measured in this same run: 3 delays a bit, 9 bits a byte (address bytes included), and
// the 5 ms write cycle of every page.
//
//   build/perf/kestrin-programmer-perf [--quick]
//
// --quick takes the first 4 KB of the 24C256 instead of all 32 KB.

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
#include <vector>

namespace {

using namespace kestrin;
using perf::Clock;
using perf::Seconds;

constexpr double kWriteCycleSeconds = 0.005; // the bench's default WriteTime
constexpr int kDelaysPerBit = 3;
constexpr int kBitsPerByte = 9;

/// The delay as the bus sees it: many batches of BusDelay(), timed, so a slow moment of a
/// shared machine shows in the spread instead of the figure.
std::vector<double> MeasureDelays(bus::TPI2C& driver) {
    std::vector<double> seconds;
    for (int b = 0; b < 20; ++b) {
        const auto t0 = Clock::now();
        for (int i = 0; i < 5000; ++i)
            driver.BusDelay();
        seconds.push_back(Seconds(t0) / 5000);
    }
    return seconds;
}

double ByteSeconds(double delay) {
    return kDelaysPerBit * kBitsPerByte * delay;
}

/// Bytes on the wire of the page writes, and how many pages.
double WriteFloor(const chips::ChipInfo& chip, std::uint32_t length, double delay) {
    double seconds = 0;
    for (const auto& page : eeprom::SplitWrites(chip, 0, length)) {
        seconds += (1 + chip.wordAddressBytes + page.length) * ByteSeconds(delay);
        seconds += kWriteCycleSeconds;
    }
    return seconds;
}

/// A sequential read sends the write address, the word address and the read address.
double ReadFloor(const chips::ChipInfo& chip, std::uint32_t length, double delay) {
    double seconds = 0;
    for (const auto& piece : eeprom::SplitReads(chip, 0, length))
        seconds += (2 + chip.wordAddressBytes + piece.length) * ByteSeconds(delay);
    return seconds;
}

struct Times {
    double write, verify, read;
    bool equal;
};

Times Run(bus::TPI2C& driver, platform::TickCounter& ticks, const chips::ChipInfo& chip,
          std::uint8_t adr, std::uint32_t length) {
    const std::vector<std::uint8_t> data = perf::PseudoRandomBytes(length, 11);
    eeprom::Programmer programmer(driver, ticks, chip, adr);
    const auto range = eeprom::ChipRange::Whole(0, data);
    Times t{};
    auto t0 = Clock::now();
    const auto write = programmer.Write(range);
    t.write = Seconds(t0);
    t0 = Clock::now();
    const auto verify = programmer.Verify(range);
    t.verify = Seconds(t0);
    std::vector<std::uint8_t> back(length);
    t0 = Clock::now();
    const auto read = programmer.Read(0, back);
    t.read = Seconds(t0);
    t.equal = write.Completed() && verify.Completed() && verify.differences == 0 &&
              read.Completed() && back == data;
    return t;
}

void Print(const char* what, std::uint32_t bytes, double seconds, double floor) {
    std::printf("  %-6s %6u bytes  %7.2f s  %7.0f B/s   floor %6.2f s   %.3f x floor\n", what,
                bytes, seconds, bytes / seconds, floor, seconds / floor);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;

    perf::PerfBench rig;
    bus::TPI2C& driver = rig.driver;
    platform::TickCounter& ticks = rig.ticks;

    const chips::ChipInfo& big = *chips::FindChip("24C256");
    const chips::ChipInfo& small = *chips::FindChip("24C02");
    const std::uint32_t bigLength = quick ? 4096 : big.size;

    std::vector<double> delays = MeasureDelays(driver);
    const Times bigTimes = Run(driver, ticks, big, 0xAE, bigLength);
    const Times smallTimes = Run(driver, ticks, small, 0xA0, small.size);
    const std::vector<double> after = MeasureDelays(driver);
    delays.insert(delays.end(), after.begin(), after.end());
    std::sort(delays.begin(), delays.end());
    const double delay = delays[delays.size() / 2];

    std::printf("DelayCount %d, delay %.3f us (median of %zu batches, %.3f to %.3f us), "
                "byte %.1f us\n",
                static_cast<int>(driver.DelayCount()), delay * 1e6, delays.size(),
                delays.front() * 1e6, delays.back() * 1e6, ByteSeconds(delay) * 1e6);
    std::printf("24C256 at AE:\n");
    Print("write", bigLength, bigTimes.write, WriteFloor(big, bigLength, delay));
    Print("verify", bigLength, bigTimes.verify, ReadFloor(big, bigLength, delay));
    Print("read", bigLength, bigTimes.read, ReadFloor(big, bigLength, delay));
    std::printf("24C02 at A0:\n");
    Print("write", small.size, smallTimes.write, WriteFloor(small, small.size, delay));
    Print("verify", small.size, smallTimes.verify, ReadFloor(small, small.size, delay));
    Print("read", small.size, smallTimes.read, ReadFloor(small, small.size, delay));
    std::printf("timing violations: %s\n", rig.bench.TimingReport().c_str());
    const bool ok = bigTimes.equal && smallTimes.equal;
    std::printf("contents %s\n", ok ? "written, verified and read back equal" : "DIFFER");
    return ok ? 0 : 1;
}
