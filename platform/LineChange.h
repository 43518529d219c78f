#pragma once
// One change of SDA or SCL with its time: what the bench's bus announces, what the driver's
// line log turns into, and what the wire decoder and the timing checks read.

#include <cstdint>

namespace kestrin::platform {

/// The levels after the change and which of the two lines moved. Exactly one line moves per
/// change; a register write that moves both is split into two changes.
struct LineChange {
    std::int64_t timeNs = 0;
    bool sda = true; ///< level after the change, true = high
    bool scl = true;
    bool sdaChanged = false;
    bool sclChanged = false;

    /// SDA falls while SCL is high.
    bool IsStart() const { return sdaChanged && scl && !sda; }
    /// SDA rises while SCL is high.
    bool IsStop() const { return sdaChanged && scl && sda; }
    bool IsClockRise() const { return sclChanged && scl; }
    bool IsClockFall() const { return sclChanged && !scl; }

    bool operator==(const LineChange&) const = default;
};

} // namespace kestrin::platform
