/*
 * Moves a driver's logged line events into a trace file. The constructor hooks Drain() to the end
 * of each transfer, Drain() empties the log through levels_ into trace_, and Close() drains once
 * more before it ends the file.
 */
#include "cli/PortTrace.h"

#include "platform/VcdText.h"

#include <ostream>

namespace kestrin::cli {

PortTrace::PortTrace(bus::TPI2C& driver, const std::filesystem::path& path)
    : driver_(driver),
      trace_(path, sim::VcdTrace::AtFirstEdge{true, true, false, platform::VcdText::kPortComment}) {
    driver_.Log().SetEnabled(true);
    drainAfterTransfer_ =
        QObject::connect(&driver_, &bus::TPI2C::TransferEnded, [this] { Drain(); });
}

PortTrace::~PortTrace() {
    // The slot captures `this`, so it must be gone before the object is.
    QObject::disconnect(drainAfterTransfer_);
    driver_.Log().SetEnabled(false);
}

void PortTrace::Drain() {
    bus::LineLog& log = driver_.Log();
    lost_ += log.Dropped();
    const bus::LoggedLevels::Piece piece = levels_.Feed(log.Events());
    log.Clear();
    // The charge-pump moves go in by time; at one instant the lines go first.
    auto pump = piece.chargePump.begin();
    for (const platform::LineChange& change : piece.lines) {
        for (; pump != piece.chargePump.end() && pump->timeNs < change.timeNs; ++pump)
            trace_.OnChargePump(pump->level, pump->timeNs);
        trace_.OnLineChange(change);
        // Only line changes set the time from which Close() counts the end of the trace.
        lastNs_ = change.timeNs;
    }
    for (; pump != piece.chargePump.end(); ++pump)
        trace_.OnChargePump(pump->level, pump->timeNs);
}

void PortTrace::Close(std::ostream& err) {
    if (closed_) return;
    // Set before the work, so that a call after a throw also returns at once.
    closed_ = true;
    QObject::disconnect(drainAfterTransfer_);
    Drain();
    driver_.Log().SetEnabled(false);
    if (lost_ > 0) {
        err << "kestrin-cli: the trace misses " << lost_
            << " line events that one transfer held beyond the line log's room\n";
    }
    trace_.Close(lastNs_ + platform::VcdText::kLeadNs);
}

} // namespace kestrin::cli
