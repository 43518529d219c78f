/*
 * Pulls SDA low from construction and counts falling clocks down to its release; a count of zero
 * or less leaves the line free from the start.
 */
#include "sim/StuckRead.h"

namespace kestrin::sim {

StuckRead::StuckRead(int clocks) : clocksToGo_(clocks > 0 ? clocks : 0) {
    PullSda(clocksToGo_ > 0);
}

void StuckRead::OnLineChange(const LineChange& change) {
    if (clocksToGo_ == 0 || !change.IsClockFall()) return;
    if (--clocksToGo_ == 0) PullSda(false);
}

std::string StuckRead::Describe() const {
    return "SDA held by a stuck read for " + std::to_string(clocksToGo_) + " more clock" +
           (clocksToGo_ == 1 ? "" : "s");
}

} // namespace kestrin::sim
