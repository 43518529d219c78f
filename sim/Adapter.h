#pragma once
// The passive adapter between the port's register bits and the two bus lines.

#include "platform/SignalMap.h"

#include <array>
#include <cstdint>

namespace kestrin::sim {

/// Wired by a signal map of the driver's form. An output line is released while its register
/// bits read 1 XOR inverted and pulled low otherwise; an output without a mask never pulls.
/// An input presents the bus level XOR inverted on every bit of its mask; an input without a
/// mask leaves its register as it is. Entries whose offset is not 0..2 reach no register.
class Adapter {
  public:
    struct Outputs {
        bool sdaReleased = true;
        bool sclReleased = true;
        bool chargePump = false; ///< the charge-pump bit as the register holds it

        bool operator==(const Outputs&) const = default;
    };

    explicit Adapter(const platform::SignalMap& map);

    const platform::SignalMap& Map() const { return map_; }

    /// The bits of register `reg` that feed an output, so a write that touches none of them is
    /// known at once to move nothing.
    std::uint8_t OutputBits(int reg) const { return outputBits_[static_cast<std::size_t>(reg)]; }

    /// Register contents with every bit 0 except those needed to release SDA and SCL: the
    /// bench's power-on state, so the bus starts idle whatever the wiring.
    std::array<std::uint8_t, 3> ReleasingValues() const;

    /// The outputs for the registers' held values.
    Outputs Drive(const std::array<std::uint8_t, 3>& held) const;

    /// The value read from register `reg`: its held value with the inputs wired into it.
    std::uint8_t Present(int reg, std::uint8_t held, bool sda, bool scl) const {
        const auto r = static_cast<std::size_t>(reg);
        return static_cast<std::uint8_t>((held & heldBits_[r]) |
                                         inputOnes_[(sda ? 2 : 0) + (scl ? 1 : 0)][r]);
    }

  private:
    platform::SignalMap map_;
    std::array<std::uint8_t, 3> outputBits_{};
    // Reads are on the hot path, so the wiring of the inputs is worked out once: per register
    // the bits that show the held value, and per pair of line levels the input bits that read 1.
    std::array<std::uint8_t, 3> heldBits_{};
    std::array<std::array<std::uint8_t, 3>, 4> inputOnes_{};
};

} // namespace kestrin::sim
