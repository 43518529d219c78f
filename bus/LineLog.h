#pragma once
// The driver's own record of the wire: every line it wrote and every line it sampled, with the
// time, in a bounded ring that its owner switches on for as long as it wants to look.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kestrin::bus {

enum class LoggedLine : std::uint8_t { Sda, Scl, ChargePump };

struct LineEvent {
    std::int64_t timeNs = 0; ///< monotonic clock
    LoggedLine line = LoggedLine::Sda;
    bool sampled = false; ///< false: the driver wrote the line (true = released), true: read it
    bool level = true;

    bool operator==(const LineEvent&) const = default;
};

/// Switched off (the default) a record call is one test of a flag, so the driver's line
/// operations cost what they cost without it. Switched on, the storage is taken once at its
/// full size and each event is a clock read and a store; when the ring is full the oldest
/// events make room and are counted.
class LineLog {
  public:
    static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 18;
    using Clock = std::function<std::int64_t()>;

    /// `clock` gives nanoseconds on a monotonic scale; the default is the system's steady
    /// clock. A capacity of 0 counts as 1.
    explicit LineLog(std::size_t capacity = kDefaultCapacity, Clock clock = {});

    /// Switching on starts an empty log; switching off keeps what was recorded.
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }

    void Record(LoggedLine line, bool sampled, bool level) {
        if (enabled_) Store(line, sampled, level);
    }

    /// The events kept, oldest first.
    std::vector<LineEvent> Events() const;
    std::size_t Size() const { return size_; }
    std::size_t Capacity() const { return capacity_; }
    /// Events pushed out of the ring since it was last cleared.
    std::uint64_t Dropped() const { return dropped_; }
    void Clear();

  private:
    void Store(LoggedLine line, bool sampled, bool level);

    std::size_t capacity_;
    Clock clock_;
    std::vector<LineEvent> ring_;
    std::size_t next_ = 0;
    std::size_t size_ = 0;
    std::uint64_t dropped_ = 0;
    bool enabled_ = false;
};

} // namespace kestrin::bus
