#pragma once
// Holds every transaction on the bus against the I2C timing minima of one mode.

#include "platform/I2cTiming.h"
#include "sim/LineListener.h"

#include <array>
#include <cstdint>
#include <string>

namespace kestrin::sim {

using platform::kTimingParameterCount;
using platform::StandardModeLimits;
using platform::TimingLimit;
using platform::TimingParameter;

/// Counts, per parameter, every interval that falls short of its minimum, as the timing meter
/// measures them (platform/I2cTiming.h says which interval each parameter judges).
class TimingChecker final : public LineListener {
  public:
    void OnLineChange(const LineChange& change) override;

    /// The mode whose minima judge the changes from now on (standard mode until told);
    /// the counts so far stay.
    void SetMode(platform::I2cMode mode);
    platform::I2cMode Mode() const { return meter_.Mode(); }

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
    void Check(const platform::TimingInterval& interval);

    std::array<Tally, kTimingParameterCount> tallies_{};
    platform::TimingMeter meter_;
    int transactions_ = 0;
};

} // namespace kestrin::sim
