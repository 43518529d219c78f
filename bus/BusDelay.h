#pragma once
// The one busy loop that times the bus, and the calibration that measures exactly this loop.

#include "platform/Services.h"

#include <cstdint>

namespace kestrin::bus {

/// Counts `rounds` down to 0 through a counter in memory. Kept out of line so that every
/// caller, the bus and the calibration alike, runs the very same machine code.
void DelayLoop(std::uint32_t rounds);

/// The rounds of DelayLoop that take 5 µs on this machine, plus one, so that even a clock that
/// tells nothing leaves a delay. Doubles the measured rounds until one measurement takes more
/// than 300 ms of `ticks`, so it blocks at least that long on a real clock.
std::int32_t CalibrateDelayCount(platform::TickCounter& ticks);

} // namespace kestrin::bus
