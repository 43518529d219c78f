#pragma once
// The lines of one run as the wire view and the trace file take them.

#include "bus/LoggedLevels.h"
#include "platform/I2cTiming.h"
#include "platform/LineChange.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrin::wire {

/// Where the levels come from: the bench's bus (what every device drives), or a real port's
/// line log (what the driver drove and read back).
enum class WireOrigin { Bench, Port };

struct WireRecording {
    WireOrigin origin = WireOrigin::Bench;
    std::string title; ///< what ran: the command line, or "I2C List"
    /// The mode the driver ran the bus in, whose minima judge the run.
    platform::I2cMode mode = platform::I2cMode::Standard;
    bool sda = true; ///< levels before the first change
    bool scl = true;
    bool chargePump = false;
    std::vector<platform::LineChange> changes;
    std::vector<bus::ChargePumpChange> chargePumpChanges;
    /// Changes pushed out by the bound before the first one kept.
    std::uint64_t dropped = 0;

    bool Empty() const { return changes.empty(); }
    /// The first change, or 0 without one.
    std::int64_t FirstNs() const { return changes.empty() ? 0 : changes.front().timeNs; }
    std::int64_t LastNs() const { return changes.empty() ? 0 : changes.back().timeNs; }
};

} // namespace kestrin::wire
