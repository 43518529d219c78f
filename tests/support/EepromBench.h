#pragma once
// The simulated bench with a driver on it, for the EEPROM access, programmer and dump window
// tests. Bench time moves on by a fixed step at every reading of the clock, so write cycles
// end and timeouts run out without real waiting, and the same runs always see the same times.

#include "sim/BenchClock.h"
#include "support/BenchRig.h"

#include <memory>
#include <string>

namespace kestrin::testing {

struct EepromBench : BenchRig<SteppingBenchClock> {
    explicit EepromBench(sim::BenchConfig config = sim::DefaultBenchConfig(),
                         std::int64_t stepNs = 10'000)
        : BenchRig(std::move(config), stepNs), pollTicks(clock) {}

    sim::BenchTickCounter pollTicks; ///< the acknowledge polling's clock: bench time
};

/// The default bench with a 24C16 in place of the 24C02 at A0.
inline sim::BenchConfig BenchWith24C16() {
    sim::BenchConfig config = sim::DefaultBenchConfig();
    for (auto& device : config.devices) {
        if (device.adr == 0xA0) device = sim::MakeDevice("24C16", 0xA0);
    }
    // The 24C256 at AE would share AE with the 24C16's last block.
    std::erase_if(config.devices, [](const sim::DeviceConfig& d) { return d.adr == 0xAE; });
    return config;
}

/// Counts occurrences of `what` in `text`.
inline int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace kestrin::testing
