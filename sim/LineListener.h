#pragma once
// What everything on the bus is told when SDA or SCL changes.

#include <cstdint>

namespace kestrin::sim {

/// One change of the bus: the levels after it and which of the two lines moved. Exactly one
/// line moves per change; a register write that moves both is split into two changes.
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
};

/// Something that watches the bus lines: a device, the timing checker, a transcript, a trace.
class LineListener {
  public:
    virtual ~LineListener() = default;
    virtual void OnLineChange(const LineChange& change) = 0;
};

} // namespace kestrin::sim
