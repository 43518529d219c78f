/*
 * Holds the table of minimum times and the meter that turns line changes into measured intervals.
 * OnLineChange compares each change with the times remembered from earlier ones and returns the
 * intervals it ends. The meter's state carries over between calls, so changes have to be passed in
 * the order they happened.
 */
#include "platform/I2cTiming.h"

namespace kestrin::platform {

const std::array<TimingLimit, kTimingParameterCount>& StandardModeLimits() {
    static constexpr std::array<TimingLimit, kTimingParameterCount> kLimits{{
        {TimingParameter::tLOW, "tLOW", 4700},
        {TimingParameter::tHIGH, "tHIGH", 4000},
        {TimingParameter::tSU_STA, "tSU;STA", 4700},
        {TimingParameter::tHD_STA, "tHD;STA", 4000},
        {TimingParameter::tSU_STO, "tSU;STO", 4000},
        {TimingParameter::tBUF, "tBUF", 4700},
        {TimingParameter::tSU_DAT, "tSU;DAT", 250},
    }};
    return kLimits;
}

const TimingLimit& LimitOf(TimingParameter parameter) {
    // The enum value is the index, so the table rows must stay in the order of TimingParameter.
    return StandardModeLimits()[static_cast<std::size_t>(parameter)];
}

TimingMeter::Closed TimingMeter::OnLineChange(const LineChange& c) {
    Closed closed;
    const auto close = [&closed](TimingParameter parameter, std::int64_t beginNs,
                                 std::int64_t endNs) {
        closed.intervals[static_cast<std::size_t>(closed.count++)] = {parameter, beginNs, endNs};
    };
    const std::int64_t t = c.timeNs;
    if (c.IsStart()) {
        if (!busy_) {
            closed.newTransaction = true;
            if (sawStop_) close(TimingParameter::tBUF, stopNs_, t);
        }
        // Outside the idle test, so a repeated start is measured too, while tBUF needs an idle
        // bus.
        if (sawSclRise_) close(TimingParameter::tSU_STA, sclRiseNs_, t);
        busy_ = true;
        startInThisHigh_ = true;
        startNs_ = t;
    } else if (c.IsStop()) {
        if (busy_ && sawSclRise_) close(TimingParameter::tSU_STO, sclRiseNs_, t);
        busy_ = false;
        sawStop_ = true;
        stopNs_ = t;
    } else if (c.sdaChanged) {
        sdaMovedWhileLow_ = true;
        // A later move in the same low period overwrites this, so set-up runs from the last one.
        sdaChangeNs_ = t;
    } else if (c.IsClockRise()) {
        if (busy_) {
            if (sawSclFall_) close(TimingParameter::tLOW, sclFallNs_, t);
            if (sdaMovedWhileLow_) close(TimingParameter::tSU_DAT, sdaChangeNs_, t);
        }
        // Noted on an idle bus as well, since the next start measures tSU;STA from this rise.
        sawSclRise_ = true;
        sclRiseNs_ = t;
        startInThisHigh_ = false;
    } else if (c.IsClockFall()) {
        if (busy_) {
            // The first fall after a start ends tHD;STA instead of tHIGH, because the start split
            // that high period.
            if (startInThisHigh_) {
                close(TimingParameter::tHD_STA, startNs_, t);
            } else if (sawSclRise_) {
                close(TimingParameter::tHIGH, sclRiseNs_, t);
            }
        }
        sawSclFall_ = true;
        sclFallNs_ = t;
        sdaMovedWhileLow_ = false;
        startInThisHigh_ = false;
    }
    return closed;
}

} // namespace kestrin::platform
