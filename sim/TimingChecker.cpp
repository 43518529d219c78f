#include "sim/TimingChecker.h"

#include <cstdio>

namespace kestrin::sim {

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

void TimingChecker::Check(TimingParameter parameter, std::int64_t intervalNs) {
    const auto index = static_cast<std::size_t>(parameter);
    if (intervalNs >= StandardModeLimits()[index].minimumNs) return;
    Tally& tally = tallies_[index];
    if (tally.count == 0 || intervalNs < tally.shortestNs) tally.shortestNs = intervalNs;
    ++tally.count;
}

void TimingChecker::OnLineChange(const LineChange& c) {
    const std::int64_t t = c.timeNs;
    if (c.IsStart()) {
        if (!busy_) {
            ++transactions_;
            if (sawStop_) Check(TimingParameter::tBUF, t - stopNs_);
        }
        if (sawSclRise_) Check(TimingParameter::tSU_STA, t - sclRiseNs_);
        busy_ = true;
        startInThisHigh_ = true;
        startNs_ = t;
    } else if (c.IsStop()) {
        if (busy_ && sawSclRise_) Check(TimingParameter::tSU_STO, t - sclRiseNs_);
        busy_ = false;
        sawStop_ = true;
        stopNs_ = t;
    } else if (c.sdaChanged) {
        sdaMovedWhileLow_ = true;
        sdaChangeNs_ = t;
    } else if (c.IsClockRise()) {
        if (busy_) {
            if (sawSclFall_) Check(TimingParameter::tLOW, t - sclFallNs_);
            if (sdaMovedWhileLow_) Check(TimingParameter::tSU_DAT, t - sdaChangeNs_);
        }
        sawSclRise_ = true;
        sclRiseNs_ = t;
        startInThisHigh_ = false;
    } else if (c.IsClockFall()) {
        if (busy_) {
            if (startInThisHigh_) {
                Check(TimingParameter::tHD_STA, t - startNs_);
            } else if (sawSclRise_) {
                Check(TimingParameter::tHIGH, t - sclRiseNs_);
            }
        }
        sawSclFall_ = true;
        sclFallNs_ = t;
        sdaMovedWhileLow_ = false;
        startInThisHigh_ = false;
    }
}

int TimingChecker::TotalViolations() const {
    int total = 0;
    for (const Tally& tally : tallies_)
        total += tally.count;
    return total;
}

void TimingChecker::Reset() {
    *this = TimingChecker();
}

std::string TimingChecker::Report() const {
    const int total = TotalViolations();
    std::string text = "timing: " + std::to_string(transactions_) + " transaction" +
                       (transactions_ == 1 ? "" : "s") + " against the standard-mode minima, ";
    text += total == 0 ? "no violations\n"
                       : std::to_string(total) + " violation" + (total == 1 ? "" : "s") + "\n";
    for (const TimingLimit& limit : StandardModeLimits()) {
        const Tally& tally = At(limit.parameter);
        if (tally.count == 0) continue;
        char line[128];
        std::snprintf(line, sizeof line, "  %-8s %d below %.3f us, shortest %.3f us\n",
                      std::string(limit.name).c_str(), tally.count,
                      static_cast<double>(limit.minimumNs) / 1000.0,
                      static_cast<double>(tally.shortestNs) / 1000.0);
        text += line;
    }
    return text;
}

} // namespace kestrin::sim
