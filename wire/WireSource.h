#pragma once
// Where the wire view gets the lines of a run from.

#include "wire/WireRecording.h"

namespace kestrin::wire {

/// Records from BeginRun to EndRun. Recording costs nothing between runs.
class WireSource {
  public:
    virtual ~WireSource() = default;
    virtual void BeginRun() = 0;
    /// The lines since BeginRun, bounded to the latest changes; recording stops.
    virtual WireRecording EndRun() = 0;
};

} // namespace kestrin::wire
