#pragma once
// A real port's wire as the driver's line log saw it.

#include "bus/LineLog.h"
#include "wire/WireSource.h"

namespace kestrin::wire {

/// Switches the log on for a run and turns what it kept into line levels (bus/LoggedLevels).
class DriverWireSource final : public WireSource {
  public:
    /// `log` (the driver's) must outlive the source.
    explicit DriverWireSource(bus::LineLog& log) : log_(log) {}

    void BeginRun() override;
    WireRecording EndRun() override;

  private:
    bus::LineLog& log_;
};

/// The levels of a whole log, both lines released before it (the bus check starts so).
WireRecording RecordingFromLog(const bus::LineLog& log);

} // namespace kestrin::wire
