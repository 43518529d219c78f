#pragma once
// A port between the driver and the bench that times what the driver leaves after each write
// that raises SCL: the gap to its next register access. On the delay loop the driver delays
// once there before it samples SCL, so the gap is one bus delay as the wire sees it, whatever
// the loop did at its calibration. The rises themselves give the clock rate.

#include "platform/PortIo.h"
#include "sim/Bench.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace kestrin::perf {

class SclWatch final : public platform::PortIo {
  public:
    using Clock = std::chrono::steady_clock;

    /// What was seen since the last Take.
    struct Seen {
        std::uint64_t gaps = 0;
        double sumNs = 0;
        double shortestNs = 0;
        /// Each gap and each rise, when kept (KeepEach).
        std::vector<double> gapsNs;
        std::vector<Clock::time_point> rises;

        double MeanNs() const { return gaps ? sumNs / static_cast<double>(gaps) : 0.0; }
    };

    explicit SclWatch(sim::Bench& bench) : bench_(bench) {}

    std::uint8_t Read(std::uint16_t port) override {
        EndGap();
        return bench_.Read(port);
    }
    void Write(std::uint16_t port, std::uint8_t value) override {
        EndGap();
        if (!watching_) {
            bench_.Write(port, value);
            return;
        }
        const bool sclBefore = bench_.Scl();
        bench_.Write(port, value);
        if (sclBefore || !bench_.Scl()) return;
        gapStart_ = Clock::now();
        inGap_ = true;
        if (keepEach_) seen_.rises.push_back(gapStart_);
    }
    std::uint16_t GetLptBase(int index) const override { return bench_.GetLptBase(index); }

    /// Off, the accesses pass straight through and cost no clock read (the clocked runs,
    /// whose figures are the driver's own).
    void SetWatching(bool on) { watching_ = on; }
    /// Keeps every gap and rise besides their sum, for medians and rates; `reserve` of each.
    void KeepEach(bool on, std::size_t reserve = 0) {
        keepEach_ = on;
        seen_.gapsNs.reserve(reserve);
        seen_.rises.reserve(reserve);
    }
    /// What was seen since the last call; starts afresh.
    Seen Take() {
        Seen taken = std::move(seen_);
        seen_ = Seen{};
        if (keepEach_) KeepEach(true, taken.gapsNs.capacity());
        return taken;
    }

  private:
    void EndGap() {
        if (!inGap_) return;
        inGap_ = false;
        const double ns =
            std::chrono::duration<double, std::nano>(Clock::now() - gapStart_).count();
        seen_.shortestNs = seen_.gaps == 0 ? ns : std::min(seen_.shortestNs, ns);
        seen_.sumNs += ns;
        ++seen_.gaps;
        if (keepEach_) seen_.gapsNs.push_back(ns);
    }

    sim::Bench& bench_;
    bool watching_ = true;
    bool keepEach_ = false;
    bool inGap_ = false;
    Clock::time_point gapStart_;
    Seen seen_;
};

} // namespace kestrin::perf
