#pragma once
// How fast a long EEPROM transfer goes and how long it still needs, from the bytes done and the
// milliseconds since it began. Plain arithmetic without widget types, so the dump window's
// progress dialog and kestrin-cli's progress line show the same figures.

#include <cstdint>
#include <optional>
#include <string>

namespace kestrin::eeprom {

/// The rate is only shown once this much time has gone: the first bytes alone say little.
inline constexpr std::uint32_t kRateSettleMs = 500;

class TransferRate {
  public:
    /// `total` bytes to move; `startMs` the tick count when the transfer began.
    TransferRate(std::int64_t total, std::uint32_t startMs);

    /// `done` bytes are finished at tick count `nowMs`. The tick counter may wrap; only the
    /// difference to the start counts.
    void Update(std::int64_t done, std::uint32_t nowMs);

    std::int64_t Done() const { return done_; }
    std::int64_t Total() const { return total_; }
    std::uint32_t ElapsedMs() const { return elapsedMs_; }

    /// The average since the start, in whole bytes per second; nothing before kRateSettleMs
    /// have gone or while no byte is done.
    std::optional<std::int64_t> BytesPerSecond() const;
    /// The whole seconds the rest needs at that average, rounded up; nothing while the rate
    /// is unknown.
    std::optional<std::int64_t> SecondsLeft() const;

  private:
    std::int64_t total_;
    std::uint32_t startMs_;
    std::int64_t done_ = 0;
    std::uint32_t elapsedMs_ = 0;
};

/// "0:07", "12:30", "1:02:03": minutes and seconds, with hours in front once there are any.
std::string FormatDuration(std::int64_t seconds);

/// "1234 bytes/s, 0:12 left"; empty while the rate is unknown.
std::string RateText(const TransferRate& rate);

} // namespace kestrin::eeprom
