#pragma once
// A device that holds SCL low after each byte, as slow microcontrollers do.

#include "sim/I2cSlave.h"

#include <cstdint>

namespace kestrin::sim {

/// Answers at its address, acknowledges every byte and, after the acknowledge clock of each
/// byte addressed to it, holds SCL low for a fixed time measured on the bench clock. Reads
/// return the last byte written (0 at first).
class Stretcher final : public I2cSlave {
  public:
    Stretcher(std::uint8_t adr, std::int64_t holdNs);

    std::int64_t HoldNs() const { return holdNs_; }
    /// How often it has held SCL so far.
    int StretchCount() const { return stretches_; }
    bool HoldingScl() const { return !ReleasesScl(); }

    std::string Describe() const override;
    bool StretchesClock() const override { return true; }
    std::uint8_t Address() const override { return adr_; }
    bool Occupies(std::uint8_t adr) const override { return (adr & 0xFE) == adr_; }
    void OnDeadline(std::int64_t nowNs) override;

  protected:
    bool OnAddress(std::uint8_t adr, std::int64_t nowNs) override;
    bool OnWrite(std::uint8_t value, std::int64_t nowNs) override;
    std::uint8_t OnRead(std::int64_t nowNs) override;
    void OnByteDone(std::int64_t nowNs) override;

  private:
    std::uint8_t adr_;
    std::int64_t holdNs_;
    std::uint8_t last_ = 0;
    int stretches_ = 0;
};

} // namespace kestrin::sim
