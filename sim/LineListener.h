#pragma once
// What everything on the bus is told when SDA or SCL changes.

#include "platform/LineChange.h"

namespace kestrin::sim {

using platform::LineChange;

/// Something that watches the bus lines: a device, the timing checker, a transcript, a trace.
class LineListener {
  public:
    virtual ~LineListener() = default;
    virtual void OnLineChange(const LineChange& change) = 0;
};

} // namespace kestrin::sim
