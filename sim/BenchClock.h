#pragma once
// The bench's own clock: every line change and every device timer is measured against it.

#include "platform/Services.h"

#include <cstdint>

namespace kestrin::sim {

/// Nanoseconds on a monotonic scale; only differences matter. The same clock as the driver's,
/// so one clock object can serve both.
using BenchClock = platform::MonotonicClock;

/// The system's monotonic clock, the bench's default.
using SteadyBenchClock = platform::SteadyMonotonicClock;

/// A clock that stands still until it is told to move, so tests decide what time it is.
class ManualBenchClock final : public BenchClock {
  public:
    explicit ManualBenchClock(std::int64_t startNs = 0) : now_(startNs) {}
    std::int64_t NowNs() override { return now_; }
    void Advance(std::int64_t ns) { now_ += ns; }
    void AdvanceUs(std::int64_t us) { now_ += us * 1000; }
    void AdvanceMs(std::int64_t ms) { now_ += ms * 1000000; }
    void Set(std::int64_t ns) { now_ = ns; }

  private:
    std::int64_t now_;
};

/// The driver's millisecond counter read from a bench clock, so that a test's scripted bench
/// time and the driver's timeouts (such as acknowledge polling) run on one scale.
class BenchTickCounter final : public platform::TickCounter {
  public:
    explicit BenchTickCounter(BenchClock& clock) : clock_(clock) {}
    std::uint32_t NowMs() override { return static_cast<std::uint32_t>(clock_.NowNs() / 1000000); }

  private:
    BenchClock& clock_;
};

} // namespace kestrin::sim
