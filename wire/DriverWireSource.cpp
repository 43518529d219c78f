/*
 * Records one run through the driver's line log: BeginRun turns it on, and EndRun turns it off,
 * converts its events to line levels and empties it.
 */
#include "wire/DriverWireSource.h"

#include "bus/LoggedLevels.h"

namespace kestrin::wire {

void DriverWireSource::BeginRun() {
    log_.SetEnabled(true); // starts empty
}

WireRecording DriverWireSource::EndRun() {
    log_.SetEnabled(false);
    WireRecording recording = RecordingFromLog(log_);
    // Cleared only after the conversion, which reads the events and the dropped count.
    log_.Clear();
    return recording;
}

WireRecording RecordingFromLog(const bus::LineLog& log) {
    WireRecording recording;
    recording.origin = WireOrigin::Port;
    recording.dropped = log.Dropped();
    const std::vector<bus::LineEvent> events = log.Events();
    bus::LoggedLevels levels(recording.sda, recording.scl, recording.chargePump);
    bus::LoggedLevels::Piece piece = levels.Feed(events);
    recording.changes = std::move(piece.lines);
    recording.chargePumpChanges = std::move(piece.chargePump);
    return recording;
}

} // namespace kestrin::wire
