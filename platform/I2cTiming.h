#pragma once
// The I2C timing minima of standard mode (100 kHz) and fast mode (400 kHz), and the one place
// that decides which interval of the line levels each of them judges: the bench's timing
// checker, the wire decoder and the driver's clocked timing all measure through it.

#include "platform/LineChange.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrin::platform {

/// The speed class a bus runs in: its minima and its highest clock frequency.
enum class I2cMode : std::uint8_t {
    Standard, ///< fSCL up to 100 kHz
    Fast,     ///< fSCL up to 400 kHz
};

/// tSCL is the clock period, rising edge to rising edge: 1 / fSCL max at the least.
enum class TimingParameter { tLOW, tHIGH, tSU_STA, tHD_STA, tSU_STO, tBUF, tSU_DAT, tSCL };
inline constexpr int kTimingParameterCount = 8;

struct TimingLimit {
    TimingParameter parameter;
    std::string_view name;      ///< "tSU;STA"
    std::int64_t minimumNs;     ///< standard mode, 100 kHz
    std::int64_t fastMinimumNs; ///< fast mode, 400 kHz

    std::int64_t MinimumNs(I2cMode mode) const {
        return mode == I2cMode::Fast ? fastMinimumNs : minimumNs;
    }
};

/// The minima of both modes, in the order of TimingParameter.
inline constexpr std::array<TimingLimit, kTimingParameterCount> kStandardModeLimits{{
    {TimingParameter::tLOW, "tLOW", 4700, 1300},
    {TimingParameter::tHIGH, "tHIGH", 4000, 600},
    {TimingParameter::tSU_STA, "tSU;STA", 4700, 600},
    {TimingParameter::tHD_STA, "tHD;STA", 4000, 600},
    {TimingParameter::tSU_STO, "tSU;STO", 4000, 600},
    {TimingParameter::tBUF, "tBUF", 4700, 1300},
    {TimingParameter::tSU_DAT, "tSU;DAT", 250, 100},
    {TimingParameter::tSCL, "tSCL", 10000, 2500},
}};

inline const std::array<TimingLimit, kTimingParameterCount>& StandardModeLimits() {
    return kStandardModeLimits;
}
inline const TimingLimit& LimitOf(TimingParameter parameter) {
    return kStandardModeLimits[static_cast<std::size_t>(parameter)];
}
inline std::int64_t MinimumNs(TimingParameter parameter, I2cMode mode) {
    return LimitOf(parameter).MinimumNs(mode);
}
/// "standard-mode" or "fast-mode".
inline std::string_view ModeName(I2cMode mode) {
    return mode == I2cMode::Fast ? "fast-mode" : "standard-mode";
}

/// One interval measured on the lines, from the change that opened it to the one that ends it,
/// and the mode whose minimum it is held to.
struct TimingInterval {
    TimingParameter parameter;
    std::int64_t beginNs;
    std::int64_t endNs;
    I2cMode mode = I2cMode::Standard;

    std::int64_t DurationNs() const { return endNs - beginNs; }
    std::int64_t MinimumNs() const { return platform::MinimumNs(parameter, mode); }
    bool TooShort() const { return DurationNs() < MinimumNs(); }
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
///   tSCL     SCL rising to the next SCL rising in the same transaction
class TimingMeter {
  public:
    explicit TimingMeter(I2cMode mode = I2cMode::Standard) : mode_(mode) {}
    I2cMode Mode() const { return mode_; }

    /// Calls `closed(interval)` for each interval the change closes (a start closes tBUF and
    /// tSU;STA, a clock rise tLOW, tSU;DAT and tSCL), each held to the meter's mode. True when the
    /// change is a start on an idle bus. Inline, since the bench runs it on every line change.
    template <class Closed> bool OnLineChange(const LineChange& c, Closed&& closed) {
        const std::int64_t t = c.timeNs;
        bool newTransaction = false;
        if (c.IsStart()) {
            if (!busy_) {
                newTransaction = true;
                sawRiseInTransaction_ = false;
                if (sawStop_) closed(TimingInterval{TimingParameter::tBUF, stopNs_, t, mode_});
            }
            if (sawSclRise_) closed(TimingInterval{TimingParameter::tSU_STA, sclRiseNs_, t, mode_});
            busy_ = true;
            startInThisHigh_ = true;
            startNs_ = t;
        } else if (c.IsStop()) {
            if (busy_ && sawSclRise_)
                closed(TimingInterval{TimingParameter::tSU_STO, sclRiseNs_, t, mode_});
            busy_ = false;
            sawStop_ = true;
            stopNs_ = t;
        } else if (c.sdaChanged) {
            sdaMovedWhileLow_ = true;
            sdaChangeNs_ = t;
        } else if (c.IsClockRise()) {
            if (busy_) {
                if (sawSclFall_)
                    closed(TimingInterval{TimingParameter::tLOW, sclFallNs_, t, mode_});
                if (sdaMovedWhileLow_)
                    closed(TimingInterval{TimingParameter::tSU_DAT, sdaChangeNs_, t, mode_});
                if (sawRiseInTransaction_)
                    closed(TimingInterval{TimingParameter::tSCL, sclRiseNs_, t, mode_});
                sawRiseInTransaction_ = true;
            }
            sawSclRise_ = true;
            sclRiseNs_ = t;
            startInThisHigh_ = false;
        } else if (c.IsClockFall()) {
            if (busy_) {
                if (startInThisHigh_) {
                    closed(TimingInterval{TimingParameter::tHD_STA, startNs_, t, mode_});
                } else if (sawSclRise_) {
                    closed(TimingInterval{TimingParameter::tHIGH, sclRiseNs_, t, mode_});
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
    void Reset() { *this = TimingMeter(mode_); }

  private:
    I2cMode mode_;
    bool sawRiseInTransaction_ = false;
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
