#pragma once

#include "bus/TPI2C.h"
#include "support/FakePorts.h"

#include <memory>

namespace kestrin::testing {

/// A driver on a recording port with a quick clock, its construction accesses forgotten.
struct DriverFixture {
    DriverFixture() { Make(); }
    void Make() {
        driver.reset();
        driver = std::make_unique<bus::TPI2C>(bus::TPI2CServices{port, ticks, beeper, pump});
        driver->SetDelayCount(0);
        port.log.clear();
    }
    RecordingPort port;
    SteppingTicks ticks;
    platform::Beeper beeper;
    CountingPump pump;
    std::unique_ptr<bus::TPI2C> driver;
};

} // namespace kestrin::testing
