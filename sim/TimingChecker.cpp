/*
 * Passes each line change to the timing meter, which calls back with measured intervals, and
 * tallies the ones that are too short by parameter. The meter's return value drives the
 * transaction count. The report combines these tallies with the minima of the mode set when it is
 * called.
 */
#include "sim/TimingChecker.h"

#include <cstdio>

namespace kestrin::sim {

void TimingChecker::Check(const platform::TimingInterval& interval) {
    if (!interval.TooShort()) return;
    Tally& tally = tallies_[static_cast<std::size_t>(interval.parameter)];
    const std::int64_t ns = interval.DurationNs();
    // A count of 0 marks shortestNs as unset; without that test no positive duration could replace
    // its initial 0.
    if (tally.count == 0 || ns < tally.shortestNs) tally.shortestNs = ns;
    ++tally.count;
}

void TimingChecker::OnLineChange(const LineChange& change) {
    if (meter_.OnLineChange(
            change, [this](const platform::TimingInterval& interval) { Check(interval); })) {
        ++transactions_;
    }
}

int TimingChecker::TotalViolations() const {
    int total = 0;
    for (const Tally& tally : tallies_)
        total += tally.count;
    return total;
}

void TimingChecker::SetMode(platform::I2cMode mode) {
    if (mode == meter_.Mode()) return;
    // A mode change comes between runs, on an idle bus: the meter starts afresh.
    meter_ = platform::TimingMeter(mode);
}

void TimingChecker::Reset() {
    // The mode is saved first because the assignment below replaces the meter along with the
    // tallies and the transaction count.
    const platform::I2cMode mode = meter_.Mode();
    *this = TimingChecker();
    meter_ = platform::TimingMeter(mode);
}

std::string TimingChecker::Report() const {
    const int total = TotalViolations();
    std::string text = "timing: " + std::to_string(transactions_) + " transaction" +
                       (transactions_ == 1 ? "" : "s") + " against the " +
                       std::string(platform::ModeName(meter_.Mode())) + " minima, ";
    text += total == 0 ? "no violations\n"
                       : std::to_string(total) + " violation" + (total == 1 ? "" : "s") + "\n";
    for (const TimingLimit& limit : StandardModeLimits()) {
        const Tally& tally = At(limit.parameter);
        if (tally.count == 0) continue;
        char line[128];
        // Nanoseconds divided by 1000 print as microseconds, so 4700 shows as 4.700. The temporary
        // string lives until snprintf returns, and an overlong line is cut to fit the buffer.
        std::snprintf(line, sizeof line, "  %-8s %d below %.3f us, shortest %.3f us\n",
                      std::string(limit.name).c_str(), tally.count,
                      static_cast<double>(limit.MinimumNs(meter_.Mode())) / 1000.0,
                      static_cast<double>(tally.shortestNs) / 1000.0);
        text += line;
    }
    return text;
}

} // namespace kestrin::sim
