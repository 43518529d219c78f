#pragma once
// Progress of a long transfer as a user reads it: bytes done, bytes per second, time left.

#include <chrono>
#include <cstdint>
#include <string>

namespace kestrin::eeprom {

class TransferRate {
  public:
    using Clock = std::chrono::steady_clock;

    explicit TransferRate(std::uint32_t total, Clock::time_point start = Clock::now())
        : total_(total), start_(start) {}

    /// "1024/32768 bytes, 4.4 kB/s, 7 s left"; the rate and time left once some time has gone.
    std::string Text(std::uint32_t done, Clock::time_point now = Clock::now()) const;
    /// Bytes per second so far; 0 before any time has gone.
    double BytesPerSecond(std::uint32_t done, Clock::time_point now = Clock::now()) const;

  private:
    std::uint32_t total_;
    Clock::time_point start_;
};

/// "4.4 kB/s", "812 B/s".
std::string RateText(double bytesPerSecond);

} // namespace kestrin::eeprom
