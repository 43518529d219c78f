#include "bus/BusPacing.h"

#include <algorithm>

namespace kestrin::bus {

using platform::TimingParameter;

std::int64_t EdgePacer::Min(TimingParameter p) const {
    return platform::MinimumNs(p, mode_);
}

std::int64_t EdgePacer::EarliestNs(BusEdge edge) const {
    switch (edge) {
    case BusEdge::SclRise: {
        // The low phase, the data set-up before the rise, and the whole clock period from the
        // last rise: tLOW + tHIGH alone would allow a faster clock than the mode's fSCL.
        std::int64_t t = std::max(sclFallNs_ + Min(TimingParameter::tLOW),
                                  periodFromNs_ + Min(TimingParameter::tSCL));
        if (sdaMovedSinceFall_) t = std::max(t, sdaChangeNs_ + Min(TimingParameter::tSU_DAT));
        return t;
    }
    case BusEdge::SclFall:
        // After a start the clock falls no sooner than its hold time; otherwise the high phase.
        return startSinceRise_ ? startNs_ + Min(TimingParameter::tHD_STA)
                               : sclRiseNs_ + Min(TimingParameter::tHIGH);
    case BusEdge::SdaWhileSclLow:
        return sclFallNs_; // the data hold time of I2C is 0
    case BusEdge::Start:
        return std::max(sclRiseNs_ + Min(TimingParameter::tSU_STA),
                        stopNs_ + Min(TimingParameter::tBUF));
    case BusEdge::Stop:
        return sclRiseNs_ + Min(TimingParameter::tSU_STO);
    }
    return kLongAgo;
}

void EdgePacer::Mark(BusEdge edge, std::int64_t nowNs) {
    switch (edge) {
    case BusEdge::SclRise:
        sclRiseNs_ = nowNs;
        periodFromNs_ = nowNs;
        startSinceRise_ = false;
        break;
    case BusEdge::SclFall:
        sclFallNs_ = nowNs;
        sdaMovedSinceFall_ = false;
        startSinceRise_ = false;
        break;
    case BusEdge::SdaWhileSclLow:
        sdaChangeNs_ = nowNs;
        sdaMovedSinceFall_ = true;
        break;
    case BusEdge::Start:
        startNs_ = nowNs;
        startSinceRise_ = true;
        break;
    case BusEdge::Stop:
        stopNs_ = nowNs;
        break;
    }
}

void EdgePacer::MarkSclHigh(std::int64_t nowNs, bool firstSample) {
    sclRiseNs_ = nowNs;
    if (!firstSample) periodFromNs_ = nowNs;
}

} // namespace kestrin::bus
