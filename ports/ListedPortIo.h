#pragma once
// Register access to the ports the kernel lists, in the raw values of a PC port.

#include "platform/PortIo.h"
#include "ports/ListedPorts.h"
#include "ports/PortMessageSink.h"

#include <cstdint>
#include <vector>

namespace kestrin::platform {

/// BaseAdr+0, +1 and +2 of each listed port reach its data, status and control registers
/// through its claimed lines, converted to and from the register values a PC port shows (the
/// signal maps are written for those). Writes to the status register are dropped. A listed
/// port that could not be claimed reads 0xFF, as a missing port does, and its problem goes to
/// the sink once. Addresses of no listed port read 0xFF and ignore writes.
class ListedPortIo final : public PortIo {
  public:
    ListedPortIo(std::vector<OpenedPort> ports, PortMessageSink sink);

    bool Routes(std::uint16_t port) const;

    std::uint8_t Read(std::uint16_t port) override;
    void Write(std::uint16_t port, std::uint8_t value) override;
    std::uint16_t GetLptBase(int index) const override;

    const std::vector<OpenedPort>& Ports() const { return ports_; }

  private:
    /// The claimed lines of port `index`, or nothing after telling the sink (once) why not.
    ParportLines* LinesOf(std::size_t index);

    std::vector<OpenedPort> ports_;
    std::vector<ListedPort> listed_;
    std::vector<bool> reported_;
    LptTable table_;
    PortMessageSink sink_;
};

} // namespace kestrin::platform
