#pragma once
// A device caught in the middle of a read: the master went away (a reset, a killed program)
// while the device was sending a 0 bit, so it holds SDA low until it is clocked on.

#include "sim/BusDevice.h"

#include <cstdint>
#include <string>

namespace kestrin::sim {

/// Holds SDA low from the start until it has seen `clocks` more falls of SCL: the rest of its
/// byte, all 0 bits, and the acknowledge slot it still counts. A device drives SDA only while
/// SCL is low, so it lets go on a fall, and the master sees SDA high at the next high clock.
/// Once free it takes no further part. It cannot see a start or a stop while it holds SDA, and
/// answers no address.
class StuckRead final : public BusDevice {
  public:
    /// The most clocks a stuck read can still need: eight bits and the acknowledge slot.
    static constexpr int kMaxClocks = 9;

    explicit StuckRead(int clocks);

    /// Falls of SCL still to come before SDA is let go; 0 once free.
    int ClocksToGo() const { return clocksToGo_; }
    bool HoldingSda() const { return !ReleasesSda(); }

    void OnLineChange(const LineChange& change) override;
    std::string Describe() const override;
    std::uint8_t Address() const override { return 0; }
    bool Occupies(std::uint8_t) const override { return false; }

  private:
    int clocksToGo_;
};

} // namespace kestrin::sim
