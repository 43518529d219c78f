#include "eeprom/TransferRate.h"

#include <cmath>
#include <cstdio>

namespace kestrin::eeprom {

double TransferRate::BytesPerSecond(std::uint32_t done, Clock::time_point now) const {
    const double seconds = std::chrono::duration<double>(now - start_).count();
    return seconds > 0 ? done / seconds : 0.0;
}

std::string TransferRate::Text(std::uint32_t done, Clock::time_point now) const {
    std::string text = std::to_string(done) + "/" + std::to_string(total_) + " bytes";
    const double rate = BytesPerSecond(done, now);
    if (rate <= 0 || done == 0) return text;
    text += ", " + RateText(rate);
    if (done < total_) {
        const double left = (total_ - done) / rate;
        text += ", " + std::to_string(static_cast<long long>(std::ceil(left))) + " s left";
    }
    return text;
}

std::string RateText(double bytesPerSecond) {
    char buffer[32];
    if (bytesPerSecond >= 1000) {
        std::snprintf(buffer, sizeof buffer, "%.1f kB/s", bytesPerSecond / 1000);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.0f B/s", bytesPerSecond);
    }
    return buffer;
}

} // namespace kestrin::eeprom
