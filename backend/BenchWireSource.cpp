/*
 * Records the bench's line changes as a wire recording: BeginRun notes the starting levels and
 * attaches as observer, each change then lands in a bounded queue, and EndRun detaches and hands
 * over levels, changes and drop count together.
 */
#include "backend/BenchWireSource.h"

namespace kestrin::backend {

// A capacity of 0 becomes 1, since a full queue must have a front to drop.
BenchWireSource::BenchWireSource(sim::Bench& bench, std::size_t capacity)
    : bench_(bench), capacity_(capacity > 0 ? capacity : 1) {}

BenchWireSource::~BenchWireSource() {
    if (attached_) bench_.DetachObserver(*this);
}

void BenchWireSource::BeginRun() {
    changes_.clear();
    recording_ = wire::WireRecording{};
    recording_.origin = wire::WireOrigin::Bench;
    recording_.sda = bench_.Sda();
    recording_.scl = bench_.Scl();
    recording_.chargePump = bench_.ChargePump();
    if (!attached_) bench_.AttachObserver(*this);
    attached_ = true;
}

void BenchWireSource::OnLineChange(const sim::LineChange& change) {
    // With capacity 2 and changes A, B, C, the arrival of C drops A: A's levels become the
    // starting levels, dropped becomes 1, and B and C stay.
    if (changes_.size() == capacity_) {
        // The levels before the first change kept are the ones the dropped change left.
        const platform::LineChange& gone = changes_.front();
        recording_.sda = gone.sda;
        recording_.scl = gone.scl;
        changes_.pop_front();
        ++recording_.dropped;
    }
    changes_.push_back(change);
}

wire::WireRecording BenchWireSource::EndRun() {
    if (attached_) bench_.DetachObserver(*this);
    attached_ = false;
    wire::WireRecording recording = std::move(recording_);
    recording.changes.assign(changes_.begin(), changes_.end());
    changes_.clear();
    recording_ = wire::WireRecording{};
    return recording;
}

} // namespace kestrin::backend
