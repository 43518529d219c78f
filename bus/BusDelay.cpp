#include "bus/BusDelay.h"

#include <algorithm>
#include <cmath>

namespace kestrin::bus {

namespace {
// In static storage and volatile: every round is a store, and the compiler may not keep it in a
// register or fold the loop away.
volatile std::uint32_t gDelayCounter = 0;

// The calibration's outer counter lives in memory like the delay counter, so that the empty
// and the full loop differ by the inner rounds alone.
volatile std::uint32_t gOuterCounter = 0;

constexpr std::int32_t kCalibrationThresholdMs = 300;
// How much slower per round than the round before the final round may run and still count.
constexpr double kCalibrationTolerance = 1.03;

struct LoopTimes {
    std::uint32_t empty = 0; ///< ms for the outer rounds with one inner round each
    std::uint32_t full = 0;  ///< ms for the outer rounds with `inner` inner rounds each
};

LoopTimes MeasureLoops(platform::TickCounter& ticks, DelayLoopFn loop, std::uint32_t count,
                       std::uint32_t inner) {
    LoopTimes times;
    gOuterCounter = count;
    const std::uint32_t t0 = ticks.NowMs();
    while (gOuterCounter != 0) {
        gOuterCounter = gOuterCounter - 1;
        loop(1);
    }
    times.empty = ticks.NowMs() - t0;

    gOuterCounter = count;
    const std::uint32_t t1 = ticks.NowMs();
    while (gOuterCounter != 0) {
        gOuterCounter = gOuterCounter - 1;
        loop(inner);
    }
    times.full = ticks.NowMs() - t1;
    return times;
}

/// The inner rounds' time of one measurement; a clock that did not advance between the loops
/// leaves only the full loop's time.
std::int64_t InnerTime(const LoopTimes& times) {
    const std::int64_t elapsed = static_cast<std::int32_t>(times.full - times.empty);
    if (elapsed > 0) return elapsed;
    return static_cast<std::int32_t>(times.full) > 0 ? static_cast<std::int32_t>(times.full) : 1;
}

/// Whether the two loops differ at all: only then is the inner rounds' time a measurement.
bool Advanced(const LoopTimes& times) {
    return static_cast<std::int32_t>(times.full - times.empty) > 0;
}

bool LongEnough(const LoopTimes& times) {
    return static_cast<std::int32_t>(times.full) > kCalibrationThresholdMs;
}

} // namespace

__attribute__((noinline)) void DelayLoop(std::uint32_t rounds) {
    gDelayCounter = rounds;
    while (gDelayCounter != 0)
        gDelayCounter = gDelayCounter - 1;
}

DelayCalibration CalibrateDelayLoop(platform::TickCounter& ticks, DelayLoopFn loop) {
    // N and X are 64-bit: a current CPU runs a round in well under a nanosecond, so N passes
    // 2^30 and a 32-bit count would overflow on a slightly faster machine.
    std::uint64_t n = 1;
    std::int32_t side = 0;
    // A negative inner count would mean 2^32 rounds; it runs as 0, as in the bus delay.
    const auto measure = [&](std::int32_t rounds) {
        return MeasureLoops(ticks, loop, static_cast<std::uint32_t>(rounds),
                            rounds > 0 ? static_cast<std::uint32_t>(rounds) : 0u);
    };
    LoopTimes times;
    std::uint64_t previousN = 0;
    std::int64_t previousTime = 0;
    do {
        if (n > 1) {
            previousN = n;
            previousTime = InnerTime(times);
        }
        n *= 2;
        // Outer and inner rounds both run sqrt(N) times, so one measurement runs N rounds.
        side = static_cast<std::int32_t>(std::nearbyint(std::sqrt(static_cast<double>(n))));
        times = measure(side);
    } while (!LongEnough(times) && n < (1ull << 62));
    std::int64_t elapsed = InnerTime(times);
    bool measured = Advanced(times);

    // A preemptive system may take the processor away during the final round, which then runs
    // slower per round than the one before and would leave every delay short. Such a round is
    // measured again, twice at most, and the fastest measurement counts.
    const auto disturbed = [&] {
        return previousN > 0 && static_cast<double>(elapsed) * static_cast<double>(previousN) >
                                    kCalibrationTolerance * static_cast<double>(previousTime) *
                                        static_cast<double>(n);
    };
    for (int retry = 0; retry < 2 && disturbed(); ++retry) {
        times = measure(side);
        if (LongEnough(times) && InnerTime(times) < elapsed) {
            elapsed = InnerTime(times);
            measured = Advanced(times);
        }
    }

    const std::int64_t x = elapsed * 1000;
    const float y = static_cast<float>(x) / 5.0f;
    const double perFiveMicroseconds =
        std::nearbyint(static_cast<double>(n) / static_cast<double>(y));
    DelayCalibration result;
    result.delayCount = static_cast<std::int32_t>(std::min(perFiveMicroseconds, 2147483646.0)) + 1;
    if (measured) result.nsPerRound = static_cast<double>(elapsed) * 1e6 / static_cast<double>(n);
    return result;
}

std::int64_t DelayFloorNs(std::int32_t rounds, double nsPerRound) {
    if (rounds <= 0 || nsPerRound <= 0) return 0;
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(rounds) * nsPerRound));
}

} // namespace kestrin::bus
