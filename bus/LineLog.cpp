/*
 * Stores line events in a ring that overwrites its oldest entry when full. Store advances the
 * write index and fill count, which Events uses to unroll the ring. Clear resets both but keeps
 * the storage.
 */
#include "bus/LineLog.h"

#include "platform/Services.h"

namespace kestrin::bus {

LineLog::LineLog(std::size_t capacity, Clock clock)
    : capacity_(capacity > 0 ? capacity : 1),
      clock_(clock ? std::move(clock) : [] { return platform::SteadyMonotonicClock().NowNs(); }) {}

void LineLog::SetEnabled(bool on) {
    if (on && !enabled_) {
        Clear();
        // Taken here, at full size, so that no record call allocates.
        if (ring_.size() != capacity_) ring_.assign(capacity_, LineEvent{});
    }
    enabled_ = on;
}

void LineLog::Store(LoggedLine line, bool sampled, bool level) {
    ring_[next_] = LineEvent{clock_(), line, sampled, level};
    next_ = next_ + 1 == capacity_ ? 0 : next_ + 1;
    if (size_ < capacity_) {
        ++size_;
    } else {
        ++dropped_;
    }
}

std::vector<LineEvent> LineLog::Events() const {
    std::vector<LineEvent> events;
    events.reserve(size_);
    // A full ring's next slot holds its oldest event: with capacity 4 and six stores, next_ is 2
    // and the slots are read as 2, 3, 0, 1.
    const std::size_t first = size_ < capacity_ ? 0 : next_;
    for (std::size_t i = 0; i < size_; ++i)
        events.push_back(ring_[(first + i) % capacity_]);
    return events;
}

void LineLog::Clear() {
    next_ = 0;
    size_ = 0;
    dropped_ = 0;
}

} // namespace kestrin::bus
