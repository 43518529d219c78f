#pragma once
// The one busy loop that times the bus; the calibration measures exactly this loop.

#include <cstdint>

namespace kestrin::bus {

/// Counts `rounds` down to 0 through a counter in memory. Kept out of line so that every
/// caller, the bus and the calibration alike, runs the very same machine code.
void DelayLoop(std::uint32_t rounds);

} // namespace kestrin::bus
