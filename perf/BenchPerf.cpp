// Measures the simulated bench alone: what one register access costs the bus driver.
//
//   build/perf/kestrin-bench-perf
//
// Prints ns per access for a status read, a write that moves no line, a write that moves SCL
// (the devices of the default bench stepped, the timing checker running), and a whole
// bit-banged byte as the driver sends it, one read-modify-write per line change.

#include "sim/Bench.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
using kestrin::sim::Bench;

constexpr std::uint16_t kData = 0x378, kStatus = 0x379, kControl = 0x37A;

template <class F> double NsPer(long count, F&& body) {
    const auto t0 = Clock::now();
    body();
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
           static_cast<double>(count);
}

} // namespace

int main() {
    Bench bench(kestrin::sim::DefaultBenchConfig());
    constexpr long kRounds = 2000000;
    unsigned sink = 0;

    const double read = NsPer(kRounds, [&] {
        for (long i = 0; i < kRounds; ++i)
            sink += bench.Read(kStatus);
    });
    // Data bits 0..6 feed no line in the Philips wiring.
    const double quietWrite = NsPer(kRounds, [&] {
        for (long i = 0; i < kRounds; ++i)
            bench.Write(kData, static_cast<std::uint8_t>(i & 0x7F));
    });
    // Control bit 3 is SCL: every write is an edge that every device sees.
    const double edgeWrite = NsPer(kRounds, [&] {
        for (long i = 0; i < kRounds; ++i) {
            bench.Write(kControl, (i & 1) ? 0xFF : 0xF7);
        }
    });
    bench.Write(kControl, 0xFF);

    // A byte as the driver sends it: per bit an SDA write, SCL high with its sample, SCL low;
    // each line write is a read-modify-write. 0x91 is nobody's address, so SDA stays ours.
    constexpr long kBytes = 100000;
    long operations = 0;
    const double perByte = NsPer(kBytes, [&] {
        for (long n = 0; n < kBytes; ++n) {
            bench.Write(kData, static_cast<std::uint8_t>(bench.Read(kData) | 0x80)); // S
            bench.Write(kControl, static_cast<std::uint8_t>(bench.Read(kControl) & ~0x08));
            for (int bit = 7; bit >= 0; --bit) {
                const bool one = (0x90 >> bit) & 1;
                const std::uint8_t d = bench.Read(kData);
                bench.Write(kData, one ? static_cast<std::uint8_t>(d & ~0x80)
                                       : static_cast<std::uint8_t>(d | 0x80));
                bench.Write(kControl, static_cast<std::uint8_t>(bench.Read(kControl) | 0x08));
                sink += bench.Read(kStatus);
                bench.Write(kControl, static_cast<std::uint8_t>(bench.Read(kControl) & ~0x08));
            }
            bench.Write(kData, static_cast<std::uint8_t>(bench.Read(kData) | 0x80)); // P
            bench.Write(kControl, static_cast<std::uint8_t>(bench.Read(kControl) | 0x08));
            bench.Write(kData, static_cast<std::uint8_t>(bench.Read(kData) & ~0x80));
            operations += 2 + 8 * 4 + 3;
        }
    });

    std::printf("status read                      %6.1f ns\n", read);
    std::printf("write that moves no line         %6.1f ns\n", quietWrite);
    std::printf("write that moves SCL (4 devices) %6.1f ns\n", edgeWrite);
    std::printf("line operation in a byte         %6.1f ns (read-modify-write or sample)\n",
                perByte * static_cast<double>(kBytes) / static_cast<double>(operations));
    std::printf("line changes                     %llu, timing violations counted %d\n",
                static_cast<unsigned long long>(bench.LineChangeCount()),
                bench.Timing().TotalViolations());
    return sink == 0xFFFFFFFFu ? 1 : 0; // keeps the reads from being optimised away
}
