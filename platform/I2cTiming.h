#pragma once
// The I2C standard-mode timing minima, and the one place that decides which interval of the
// line levels each of them judges: the bench's timing checker and the wire decoder both measure
// through it.

#include "platform/LineChange.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrin::platform {

enum class TimingParameter { tLOW, tHIGH, tSU_STA, tHD_STA, tSU_STO, tBUF, tSU_DAT };
inline constexpr int kTimingParameterCount = 7;

struct TimingLimit {
    TimingParameter parameter;
    std::string_view name;  ///< "tSU;STA"
    std::int64_t minimumNs; ///< standard mode, 100 kHz
};

/// The standard-mode minima, in the order of TimingParameter.
const std::array<TimingLimit, kTimingParameterCount>& StandardModeLimits();
const TimingLimit& LimitOf(TimingParameter parameter);

/// One interval measured on the lines, from the change that opened it to the one that ends it.
struct TimingInterval {
    TimingParameter parameter;
    std::int64_t beginNs;
    std::int64_t endNs;

    std::int64_t DurationNs() const { return endNs - beginNs; }
    bool TooShort() const { return DurationNs() < LimitOf(parameter).minimumNs; }
};

/// Follows the line changes and hands back each interval that a change closes. Clock periods
/// and data set-up count only inside a transaction (from a start to its stop), since the lines
/// may move freely while the bus is idle. A stretched clock counts as the lines show it.
///
///   tLOW     SCL falling to SCL rising
///   tHIGH    SCL rising to SCL falling, when no start came in between
///   tSU;STA  SCL rising to the SDA fall of a start (repeated or not)
///   tHD;STA  the SDA fall of a start to the next SCL fall
///   tSU;STO  SCL rising to the SDA rise of a stop
///   tBUF     a stop to the next start
///   tSU;DAT  the last SDA change while SCL was low to SCL rising
class TimingMeter {
  public:
    /// A change closes at most two intervals (a start: tBUF and tSU;STA; a clock rise: tLOW and
    /// tSU;DAT).
    struct Closed {
        std::array<TimingInterval, 2> intervals{};
        int count = 0;
        bool newTransaction = false; ///< the change is a start on an idle bus
    };

    Closed OnLineChange(const LineChange& change);
    bool InTransaction() const { return busy_; }
    void Reset() { *this = TimingMeter(); }

  private:
    bool busy_ = false;
    bool sawSclRise_ = false;
    bool sawStop_ = false;
    bool startInThisHigh_ = false;
    bool sdaMovedWhileLow_ = false;
    bool sawSclFall_ = false;
    std::int64_t sclRiseNs_ = 0;
    std::int64_t sclFallNs_ = 0;
    std::int64_t sdaChangeNs_ = 0;
    std::int64_t startNs_ = 0;
    std::int64_t stopNs_ = 0;
};

} // namespace kestrin::platform
