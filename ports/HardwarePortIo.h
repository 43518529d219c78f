#pragma once
// The real machine as one PortIo: listed parallel ports through libieee1284, every other
// address through raw port I/O.

#include "platform/PortIo.h"
#include "ports/ListedPortIo.h"
#include "ports/RawPortIo.h"

#include <cstdint>

namespace kestrin::platform {

class HardwarePortIo final : public PortIo {
  public:
    HardwarePortIo(ListedPortIo listed, RawPortIo raw);

    std::uint8_t Read(std::uint16_t port) override;
    void Write(std::uint16_t port, std::uint8_t value) override;
    /// The kernel's list: LPT1 is parport0's base, and so on.
    std::uint16_t GetLptBase(int index) const override;

    const ListedPortIo& Listed() const { return listed_; }

  private:
    ListedPortIo listed_;
    RawPortIo raw_;
};

} // namespace kestrin::platform
