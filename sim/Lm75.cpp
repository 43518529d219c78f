/*
 * Models the sensor's registers behind the I2C slave hooks. The first byte of a write sets the
 * pointer, which survives a new start, so a master can select a register and then read it after a
 * repeated start. Temperatures are stored as signed half degrees and take their two-byte form only
 * when read.
 */
#include "sim/Lm75.h"

#include "platform/Conversion.h"

namespace kestrin::sim {

namespace {

// 9 bits, two's complement, 0.5 degC per step: the sign-extended value of a register.
int FromNineBits(int bits) {
    // Bit 8 is the sign: 0x1FF gives 511 - 512 = -1, which is -0.5 degC. Higher bits are dropped,
    // so 256 wraps to -256.
    return (bits & 0x100) ? (bits & 0x1FF) - 0x200 : (bits & 0x1FF);
}

} // namespace

Lm75::Lm75(std::uint8_t adr, int halfDegrees) : adr_(adr) {
    SetTemperatureHalfDegrees(halfDegrees);
}

void Lm75::SetTemperatureHalfDegrees(int halfDegrees) {
    values_[kTemperature] = FromNineBits(halfDegrees);
}

std::string Lm75::Describe() const {
    return "LM75 at " + platform::IntToHex(adr_, 2);
}

void Lm75::OnStart(std::int64_t) {
    pointerWritten_ = false;
    byteIndex_ = 0;
}

bool Lm75::OnAddress(std::uint8_t adr, std::int64_t) {
    if (!Occupies(adr)) return false;
    pointerWritten_ = false;
    byteIndex_ = 0;
    return true;
}

bool Lm75::OnWrite(std::uint8_t value, std::int64_t) {
    if (!pointerWritten_) {
        pointer_ = value & 0x03;
        pointerWritten_ = true;
        byteIndex_ = 0;
        return true;
    }
    if (pointer_ == kTemperature) return true; // read-only; the chip acknowledges and ignores
    if (pointer_ == kConfiguration) {
        values_[kConfiguration] = value;
        return true;
    }
    if (byteIndex_ < 2) incoming_[static_cast<std::size_t>(byteIndex_++)] = value;
    // The register changes only once both bytes are in: 0x4B then 0x00 gives 150, or 75 degC.
    if (byteIndex_ == 2) {
        values_[pointer_] = FromNineBits((incoming_[0] << 1) | (incoming_[1] >> 7));
    }
    return true;
}

std::uint8_t Lm75::OnRead(std::int64_t) {
    const std::uint8_t value = RegisterByte(byteIndex_);
    byteIndex_ = (byteIndex_ + 1) % RegisterBytes();
    return value;
}

std::uint8_t Lm75::RegisterByte(int index) const {
    const int value = values_[pointer_];
    if (pointer_ == kConfiguration) return static_cast<std::uint8_t>(value);
    const int bits = value & 0x1FF;
    // For -1 the nine bits are 0x1FF, sent as 0xFF and then 0x80.
    return index == 0 ? static_cast<std::uint8_t>(bits >> 1)
                      : static_cast<std::uint8_t>((bits & 1) << 7);
}

} // namespace kestrin::sim
