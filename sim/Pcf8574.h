#pragma once
// A PCF8574 8-bit quasi-bidirectional I/O expander.

#include "sim/I2cSlave.h"

#include <cstdint>

namespace kestrin::sim {

/// Each byte written sets the output latches; a read returns what the pins show: a pin reads
/// low when its latch is 0 (the chip pulls it) or when the outside world drives it low.
class Pcf8574 final : public I2cSlave {
  public:
    /// `adr` 0x40..0x4E; `pins` the levels the bench's outside world drives (1 = released).
    Pcf8574(std::uint8_t adr, std::uint8_t pins);

    std::uint8_t Latch() const { return latch_; }
    std::uint8_t Pins() const { return pins_; }
    void SetPins(std::uint8_t pins) { pins_ = pins; }
    /// The levels the port shows: latch AND pins.
    std::uint8_t PortLevels() const { return latch_ & pins_; }

    std::string Describe() const override;
    std::uint8_t Address() const override { return adr_; }
    bool Occupies(std::uint8_t adr) const override { return (adr & 0xFE) == adr_; }

  protected:
    bool OnAddress(std::uint8_t adr, std::int64_t nowNs) override;
    bool OnWrite(std::uint8_t value, std::int64_t nowNs) override;
    std::uint8_t OnRead(std::int64_t nowNs) override;

  private:
    std::uint8_t adr_;
    std::uint8_t pins_;
    std::uint8_t latch_ = 0xFF; // power-on: every pin weakly high, usable as an input
};

} // namespace kestrin::sim
