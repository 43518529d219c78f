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
inline constexpr std::array<TimingLimit, kTimingParameterCount> kStandardModeLimits{{
    {TimingParameter::tLOW, "tLOW", 4700},
    {TimingParameter::tHIGH, "tHIGH", 4000},
    {TimingParameter::tSU_STA, "tSU;STA", 4700},
    {TimingParameter::tHD_STA, "tHD;STA", 4000},
    {TimingParameter::tSU_STO, "tSU;STO", 4000},
    {TimingParameter::tBUF, "tBUF", 4700},
    {TimingParameter::tSU_DAT, "tSU;DAT", 250},
}};

inline const std::array<TimingLimit, kTimingParameterCount>& StandardModeLimits() {
    return kStandardModeLimits;
}
inline const TimingLimit& LimitOf(TimingParameter parameter) {
    return kStandardModeLimits[static_cast<std::size_t>(parameter)];
}

/// One interval measured on the lines, from the change that opened it to the one that ends it.
struct TimingInterval {
    TimingParameter parameter;
    std::int64_t beginNs;
    std::int64_t endNs;

    std::int64_t DurationNs() const { return endNs - beginNs; }
    bool TooShort() const { return DurationNs() < LimitOf(parameter).minimumNs; }
};

/// Follows the line changes and tells each interval that a change closes. Clock periods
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
    /// Calls `closed(interval)` for each interval the change closes (at most two: a start
    /// closes tBUF and tSU;STA, a clock rise tLOW and tSU;DAT). True when the change is a start
    /// on an idle bus. Inline, since the bench runs it on every line change.
    template <class Closed> bool OnLineChange(const LineChange& c, Closed&& closed) {
        const std::int64_t t = c.timeNs;
        bool newTransaction = false;
        if (c.IsStart()) {
            if (!busy_) {
                newTransaction = true;
                if (sawStop_) closed(TimingInterval{TimingParameter::tBUF, stopNs_, t});
            }
            if (sawSclRise_) closed(TimingInterval{TimingParameter::tSU_STA, sclRiseNs_, t});
            busy_ = true;
            startInThisHigh_ = true;
            startNs_ = t;
        } else if (c.IsStop()) {
            if (busy_ && sawSclRise_)
                closed(TimingInterval{TimingParameter::tSU_STO, sclRiseNs_, t});
            busy_ = false;
            sawStop_ = true;
            stopNs_ = t;
        } else if (c.sdaChanged) {
            sdaMovedWhileLow_ = true;
            sdaChangeNs_ = t;
        } else if (c.IsClockRise()) {
            if (busy_) {
                if (sawSclFall_) closed(TimingInterval{TimingParameter::tLOW, sclFallNs_, t});
                if (sdaMovedWhileLow_)
                    closed(TimingInterval{TimingParameter::tSU_DAT, sdaChangeNs_, t});
            }
            sawSclRise_ = true;
            sclRiseNs_ = t;
            startInThisHigh_ = false;
        } else if (c.IsClockFall()) {
            if (busy_) {
                if (startInThisHigh_) {
                    closed(TimingInterval{TimingParameter::tHD_STA, startNs_, t});
                } else if (sawSclRise_) {
                    closed(TimingInterval{TimingParameter::tHIGH, sclRiseNs_, t});
                }
            }
            sawSclFall_ = true;
            sclFallNs_ = t;
            sdaMovedWhileLow_ = false;
            startInThisHigh_ = false;
        }
        return newTransaction;
    }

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
