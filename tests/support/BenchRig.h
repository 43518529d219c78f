#pragma once
// A driver on the simulated bench, wired Philips, with no delay and a quick calibration, and
// the bus transcript running: the ground of the tests that look at what goes over the wire.

#include "bus/TPI2C.h"
#include "sim/Bench.h"
#include "sim/BenchClock.h"
#include "sim/BusTranscript.h"
#include "sim/Eeprom.h"
#include "support/FakePorts.h"

#include <memory>
#include <string>
#include <utility>

namespace kestrin::testing {

/// Bench time that moves on by a fixed step at every reading of the clock, so write cycles
/// end and timeouts run out without real waiting, and the same runs always see the same times.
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

/// `Clock` is the bench's time: a manual clock the test moves, or one that steps by itself.
template <class Clock> struct BenchRig {
    template <class... ClockArgs>
    explicit BenchRig(sim::BenchConfig config, ClockArgs&&... clockArgs)
        : clock(std::forward<ClockArgs>(clockArgs)...) {
        bench = std::make_unique<sim::Bench>(std::move(config), &clock);
        driver =
            std::make_unique<bus::TPI2C>(bus::TPI2CServices{*bench, driverTicks, beeper, pump});
        driver->SetSignalMap(platform::kPhilipsStandardMap);
        driver->SetDelayCount(0);
        driver->SetErrorLabel(&label);
        driver->CheckBus(); // the construction's own FF pulse stays out of the transcript
        bench->StartTranscript();
    }
    /// What went over the wire since the last call.
    std::string Wire() {
        std::string text = bench->Transcript()->Text();
        bench->Transcript()->Clear();
        return text;
    }
    sim::Eeprom& Eeprom(std::uint8_t adr) { return *bench->EepromAt(adr); }

    Clock clock;
    SteppingTicks driverTicks; ///< only for the driver's quick calibration
    platform::Beeper beeper;
    CountingPump pump;
    platform::TextStatusLabel label;
    std::unique_ptr<sim::Bench> bench;
    std::unique_ptr<bus::TPI2C> driver;
};

} // namespace kestrin::testing
