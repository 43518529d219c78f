#pragma once
// Clocked timing: the earliest moment each edge of the bus lines may come, from the moments of
// the edges before it and the I2C minimum of the phase in between.

#include "platform/I2cTiming.h"

#include <cstdint>
#include <limits>

namespace kestrin::bus {

/// The kinds of edge the driver makes; which one a line write is follows from the levels of
/// both lines just before it.
enum class BusEdge : std::uint8_t {
    SclRise,
    SclFall,
    SdaWhileSclLow, ///< a data change
    Start,          ///< SDA falling while SCL is high
    Stop,           ///< SDA rising while SCL is high
};

/// The longest rise of a bus line the mode allows (tr: 1000 ns in standard mode, 300 ns in
/// fast mode): a line the driver released reads high that long after its write at the latest.
inline std::int64_t RiseTimeNs(platform::I2cMode mode) {
    return mode == platform::I2cMode::Fast ? 300 : 1000;
}

/// Keeps when each phase began and says when the next edge may come. Times are the driver's
/// monotonic nanoseconds: when the write that made an edge reached the wire and, for a rising
/// SCL, when SCL read high (so that a stretching device or a slow rise only lengthens the low
/// phase).
class EdgePacer {
  public:
    explicit EdgePacer(platform::I2cMode mode = platform::I2cMode::Standard) : mode_(mode) {}
    platform::I2cMode Mode() const { return mode_; }

    /// The earliest time `edge` may be made, so that the phase it ends (and the clock period
    /// it closes) is at least its minimum.
    std::int64_t EarliestNs(BusEdge edge) const;
    /// Records that `edge` happened at `nowNs`.
    void Mark(BusEdge edge, std::int64_t nowNs);
    /// Records that SCL read high at `nowNs` after its rise: the high phase counts from
    /// there. When the first sample after the write saw it high, the rise came with the
    /// write and the clock period keeps counting from the write, as every period does;
    /// after a stretch it counts from here too.
    void MarkSclHigh(std::int64_t nowNs, bool firstSample);
    /// Forgets every edge: the next of each kind may come at once.
    void Reset() { *this = EdgePacer(mode_); }

  private:
    static constexpr std::int64_t kLongAgo = std::numeric_limits<std::int64_t>::min() / 4;
    std::int64_t Min(platform::TimingParameter p) const;

    platform::I2cMode mode_;
    std::int64_t sclRiseNs_ = kLongAgo;    ///< SCL read high
    std::int64_t periodFromNs_ = kLongAgo; ///< where the clock period since then counts from
    std::int64_t sclFallNs_ = kLongAgo;
    std::int64_t sdaChangeNs_ = kLongAgo; ///< the last data change while SCL was low
    std::int64_t startNs_ = kLongAgo;
    std::int64_t stopNs_ = kLongAgo;
    bool sdaMovedSinceFall_ = false;
    bool startSinceRise_ = false;
};

} // namespace kestrin::bus
