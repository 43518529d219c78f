#pragma once
// Between the register values a PC parallel port shows and the line levels libieee1284 uses.

#include <cstdint>

namespace kestrin::platform {

/// Status bit 7 (BUSY) is the one status line a PC port inverts between pin and register.
inline constexpr std::uint8_t kPcInvertedStatusBits = 0x80;
/// Control bits 0, 1 and 3 (nSTROBE, nAUTOFD, nSELECTIN) are inverted by a PC port; bit 2
/// (nINIT) is not.
inline constexpr std::uint8_t kPcInvertedControlBits = 0x0B;
/// The four control lines; the upper bits (interrupt enable, data direction) are no lines.
inline constexpr std::uint8_t kControlLineBits = 0x0F;

/// A status value in IEEE 1284 polarity, as the status register of a PC port reads it.
constexpr std::uint8_t PcStatusFromIeee(std::uint8_t ieee) {
    return static_cast<std::uint8_t>(ieee ^ kPcInvertedStatusBits);
}
constexpr std::uint8_t IeeeStatusFromPc(std::uint8_t pc) {
    return static_cast<std::uint8_t>(pc ^ kPcInvertedStatusBits);
}

/// The control register of a PC port from the four lines in IEEE 1284 polarity. The bits
/// above the lines cannot be read through the library; they read 1, as unwired bits do.
constexpr std::uint8_t PcControlFromIeee(std::uint8_t ieee) {
    return static_cast<std::uint8_t>(((ieee & kControlLineBits) ^ kPcInvertedControlBits) |
                                     static_cast<std::uint8_t>(~kControlLineBits));
}
/// The four control lines in IEEE 1284 polarity for a control register value. The upper bits
/// are dropped on purpose: bit 5 would turn the data lines into inputs and so cut off every
/// adapter that drives a bus line from the data register.
constexpr std::uint8_t IeeeControlFromPc(std::uint8_t pc) {
    return static_cast<std::uint8_t>((pc ^ kPcInvertedControlBits) & kControlLineBits);
}

} // namespace kestrin::platform
