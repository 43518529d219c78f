#pragma once
// The simulated bench with a driver on it, for the dump's tests. Bench time moves on by a
// fixed step at every reading of the clock, so write cycles end and timeouts run out without
// real waiting, and the same runs always see the same times.

#include "bus/TPI2C.h"
#include "sim/Bench.h"
#include "sim/BenchClock.h"
#include "sim/BusTranscript.h"
#include "sim/Eeprom.h"
#include "support/FakePorts.h"

#include <memory>
#include <string>

namespace kestrin::testing {

class SteppingBenchClock final : public sim::BenchClock {
  public:
    explicit SteppingBenchClock(std::int64_t stepNs) : step_(stepNs) {}
    std::int64_t NowNs() override { return now_ += step_; }
    std::int64_t Now() const { return now_; }

  private:
    std::int64_t step_;
    std::int64_t now_ = 0;
};

/// Every bus check pulls SDA briefly while SCL is high (the Philips adapter's inverted data
/// bit at the check's FF): devices see an empty transaction before each transfer.
inline const std::string kCheck = "S P ";

struct DumpBench {
    explicit DumpBench(sim::BenchConfig config = sim::DefaultBenchConfig(),
                       std::int64_t stepNs = 10'000)
        : clock(stepNs), pollTicks(clock) {
        bench = std::make_unique<sim::Bench>(std::move(config), &clock);
        driver =
            std::make_unique<bus::TPI2C>(bus::TPI2CServices{*bench, driverTicks, beeper, pump});
        driver->SetSignalMap(platform::kPhilipsStandardMap);
        driver->SetDelayCount(0);
        driver->SetErrorLabel(&label);
        driver->CheckBus();
        bench->StartTranscript();
    }
    /// What went over the wire since the last call.
    std::string Wire() {
        std::string text = bench->Transcript()->Text();
        bench->Transcript()->Clear();
        return text;
    }
    sim::Eeprom& Eeprom(std::uint8_t adr) { return *bench->EepromAt(adr); }

    SteppingBenchClock clock;
    sim::BenchTickCounter pollTicks; ///< the acknowledge polling's clock: bench time
    SteppingTicks driverTicks;       ///< only for the driver's quick calibration
    platform::Beeper beeper;
    CountingPump pump;
    platform::TextStatusLabel label;
    std::unique_ptr<sim::Bench> bench;
    std::unique_ptr<bus::TPI2C> driver;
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
