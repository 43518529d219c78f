#pragma once
// The three registers of a PC parallel port as the program sees them.

#include <array>
#include <cstdint>

namespace kestrin::sim {

/// BaseAdr+0 data: an 8-bit latch that reads back what was written.
/// BaseAdr+1 status: input only; writes are ignored, and bits nobody drives read 1.
/// BaseAdr+2 control: the low four bits are latched and read back; bits 4 to 7 have no
/// latch here and read 1, as on the many ports whose unused control bits float high.
class ParallelPortRegisters {
  public:
    static constexpr int kData = 0;
    static constexpr int kStatus = 1;
    static constexpr int kControl = 2;
    static constexpr std::uint8_t kControlLatchBits = 0x0F;

    /// What the port holds in register `reg` (0..2) before any input is wired in: the data
    /// latch, 0xFF for the status register, the control latch with its upper bits 1.
    std::uint8_t Held(int reg) const { return held_[static_cast<std::size_t>(reg)]; }
    const std::array<std::uint8_t, 3>& HeldAll() const { return held_; }

    /// Sets the power-on contents of the data and control latches.
    void PowerOn(std::uint8_t data, std::uint8_t control) {
        Write(kData, data);
        Write(kControl, control);
    }

    /// Stores a write; true when it changed what the register holds.
    bool Write(int reg, std::uint8_t value) {
        std::uint8_t next = value;
        if (reg == kStatus) return false;
        if (reg == kControl) next = static_cast<std::uint8_t>(value | ~kControlLatchBits);
        auto& slot = held_[static_cast<std::size_t>(reg)];
        if (slot == next) return false;
        slot = next;
        return true;
    }

  private:
    std::array<std::uint8_t, 3> held_{0xFF, 0xFF, 0xFF};
};

} // namespace kestrin::sim
