#pragma once
// What the EEPROM benchmarks share: the simulated bench with a driver on it that pumps no
// window messages (nothing to draw), the real clock, and repeatable test data.

#include "bus/TPI2C.h"
#include "platform/Services.h"
#include "platform/SignalMap.h"
#include "sim/Bench.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrin::perf {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

/// The same bytes every run for the same seed, but no pattern a page boundary could hide.
inline std::vector<std::uint8_t> PseudoRandomBytes(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> data(count);
    for (auto& b : data) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return data;
}

class NoPump final : public platform::MessagePump {
  public:
    void ProcessPendingMessages() override {}
};

/// The default bench behind a driver on the standard signal map, at the calibrated delay.
struct PerfBench {
    sim::Bench bench;
    platform::SteadyTickCounter ticks;
    platform::Beeper beeper;
    NoPump pump;
    bus::TPI2C driver{{bench, ticks, beeper, pump}};

    PerfBench() { driver.SetSignalMap(platform::kPhilipsStandardMap); }
};

} // namespace kestrin::perf
