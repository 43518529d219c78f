#pragma once
// An LM75 temperature sensor with its pointer register.

#include "sim/I2cSlave.h"

#include <array>
#include <cstdint>

namespace kestrin::sim {

/// The first byte written sets the pointer (0 temperature, 1 configuration, 2 THYST, 3 TOS);
/// further bytes write the pointed register, most significant byte first. Reads return the
/// pointed register from its first byte, over and over. Temperatures are 9-bit two's
/// complement in 0.5 degC steps, left-aligned in two bytes.
class Lm75 final : public I2cSlave {
  public:
    enum Register : std::uint8_t {
        kTemperature = 0,
        kConfiguration = 1,
        kHysteresis = 2,
        kOvertemp = 3
    };

    /// `adr` 0x90..0x9E; `halfDegrees` the temperature in 0.5 degC steps (50 = 25.0 degC).
    Lm75(std::uint8_t adr, int halfDegrees);

    int TemperatureHalfDegrees() const { return values_[kTemperature]; }
    void SetTemperatureHalfDegrees(int halfDegrees);
    std::uint8_t Pointer() const { return pointer_; }
    /// A register's value: half degrees for the three temperatures, the byte for the config.
    int RegisterValue(Register reg) const { return values_[reg]; }

    std::string Describe() const override;
    std::uint8_t Address() const override { return adr_; }
    bool Occupies(std::uint8_t adr) const override { return (adr & 0xFE) == adr_; }

  protected:
    void OnStart(std::int64_t nowNs) override;
    bool OnAddress(std::uint8_t adr, std::int64_t nowNs) override;
    bool OnWrite(std::uint8_t value, std::int64_t nowNs) override;
    std::uint8_t OnRead(std::int64_t nowNs) override;

  private:
    int RegisterBytes() const { return pointer_ == kConfiguration ? 1 : 2; }
    std::uint8_t RegisterByte(int index) const;

    std::uint8_t adr_;
    std::array<int, 4> values_{0, 0, 150, 160}; // power-on: THYST 75 degC, TOS 80 degC
    std::uint8_t pointer_ = kTemperature;
    bool pointerWritten_ = false; // in this write: the pointer byte came already
    int byteIndex_ = 0;
    std::array<std::uint8_t, 2> incoming_{};
};

} // namespace kestrin::sim
