/*
 * Works out average speed and remaining time of a transfer from the latest progress report. Update
 * stores bytes done and time elapsed, the two estimates are computed from those on demand, and
 * RateText joins them into one line. Before the first Update no estimate is given.
 */
#include "eeprom/TransferRate.h"

#include <algorithm>
#include <cstdio>

namespace kestrin::eeprom {

// A negative total becomes 0, since the clamp in Update needs an upper bound not below its lower
// one.
TransferRate::TransferRate(std::int64_t total, std::uint32_t startMs)
    : total_(std::max<std::int64_t>(total, 0)), startMs_(startMs) {}

void TransferRate::Update(std::int64_t done, std::uint32_t nowMs) {
    // With a start of 0xFFFFFF00 and a current tick of 0x100, the elapsed time below is 0x200, or
    // 512 ms.
    done_ = std::clamp<std::int64_t>(done, 0, total_);
    // Unsigned difference: right across the counter's wrap.
    elapsedMs_ = nowMs - startMs_;
}

std::optional<std::int64_t> TransferRate::BytesPerSecond() const {
    // Also keeps the division below from having a zero divisor.
    if (elapsedMs_ < kRateSettleMs || done_ == 0) return std::nullopt;
    return done_ * 1000 / elapsedMs_;
}

std::optional<std::int64_t> TransferRate::SecondsLeft() const {
    // Same condition as in BytesPerSecond, so both figures are known or unknown together; here it
    // guards the division by done_.
    if (elapsedMs_ < kRateSettleMs || done_ == 0) return std::nullopt;
    // left / (done / elapsed), in milliseconds, then up to whole seconds: a job never shows
    // "0:00 left" while a byte is still to go.
    const std::int64_t leftMs = (total_ - done_) * static_cast<std::int64_t>(elapsedMs_) / done_;
    // With 3000 of 10000 bytes done in 1500 ms, leftMs is 3500 and the result 4.
    return (leftMs + 999) / 1000;
}

std::string FormatDuration(std::int64_t seconds) {
    seconds = std::max<std::int64_t>(seconds, 0);
    // 3723 seconds give 1 hour, 62 % 60 = 2 minutes and 3 seconds: "1:02:03".
    const long long hours = seconds / 3600;
    const long long minutes = seconds / 60 % 60;
    const long long secs = seconds % 60;
    char text[40];
    if (hours > 0) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", hours, minutes, secs);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", minutes, secs);
    }
    return text;
}

std::string RateText(const TransferRate& rate) {
    const auto perSecond = rate.BytesPerSecond();
    const auto left = rate.SecondsLeft();
    if (!perSecond || !left) return {};
    return std::to_string(*perSecond) + " bytes/s, " + FormatDuration(*left) + " left";
}

} // namespace kestrin::eeprom
