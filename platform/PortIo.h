#pragma once
// Byte-wide access to I/O ports, the one thing the bus driver needs from the hardware.

#include <cstdint>

namespace kestrin::platform {

/// One backend that reaches I/O ports: the simulated bench, a Linux ppdev port or raw port I/O.
/// The driver never knows which one it talks to.
class PortIo {
  public:
    virtual ~PortIo() = default;

    virtual std::uint8_t Read(std::uint16_t port) = 0;
    virtual void Write(std::uint16_t port, std::uint8_t value) = 0;

    /// Base address of the parallel port with index 0..3 (LPT1..LPT4) as this backend lists
    /// it, 0 when there is no such port. Any other index yields 0.
    virtual std::uint16_t GetLptBase(int index) const = 0;
};

} // namespace kestrin::platform
