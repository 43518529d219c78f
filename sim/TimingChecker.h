#pragma once
// Holds every transaction on the bus against the I2C standard-mode timing minima.

#include "sim/LineListener.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrin::sim {

enum class TimingParameter { tLOW, tHIGH, tSU_STA, tHD_STA, tSU_STO, tBUF, tSU_DAT };
inline constexpr int kTimingParameterCount = 7;

struct TimingLimit {
    TimingParameter parameter;
    std::string_view name;  ///< "tSU;STA"
    std::int64_t minimumNs; ///< standard mode, 100 kHz
};

/// The standard-mode minima, in the order of TimingParameter.
const std::array<TimingLimit, kTimingParameterCount>& StandardModeLimits();

/// Counts, per parameter, every interval that falls short of its minimum. Clock periods and
/// data set-up are only judged inside a transaction (from a start to its stop), since the lines
/// may move freely while the bus is idle. A stretched clock counts as the bus shows it.
///
/// What is measured, each from the bus levels:
///   tLOW     SCL falling to SCL rising
///   tHIGH    SCL rising to SCL falling, when no start came in between
///   tSU;STA  SCL rising to the SDA fall of a start (repeated or not)
///   tHD;STA  the SDA fall of a start to the next SCL fall
///   tSU;STO  SCL rising to the SDA rise of a stop
///   tBUF     a stop to the next start
///   tSU;DAT  the last SDA change while SCL was low to SCL rising
class TimingChecker final : public LineListener {
  public:
    void OnLineChange(const LineChange& change) override;

    int Violations(TimingParameter parameter) const { return At(parameter).count; }
    /// The shortest interval seen below the minimum, in ns; 0 when there was none.
    std::int64_t Shortest(TimingParameter parameter) const { return At(parameter).shortestNs; }
    int TotalViolations() const;
    /// Starts seen on an idle bus.
    int Transactions() const { return transactions_; }
    void Reset();

    /// A few lines for a person: the count of transactions, and per parameter that fell short
    /// its count and the shortest interval. Ends in a line feed.
    std::string Report() const;

  private:
    struct Tally {
        int count = 0;
        std::int64_t shortestNs = 0;
    };
    const Tally& At(TimingParameter p) const { return tallies_[static_cast<std::size_t>(p)]; }
    void Check(TimingParameter parameter, std::int64_t intervalNs);

    std::array<Tally, kTimingParameterCount> tallies_{};
    int transactions_ = 0;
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

} // namespace kestrin::sim
