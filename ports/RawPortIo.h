#pragma once
// Raw x86 port I/O for a typed address that is no listed port.

#include "ports/PortMessageSink.h"
#include "ports/RawPortConsent.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

namespace kestrin::platform {

/// The privileged calls, behind an interface so that tests can refuse them without root.
class IoPortAccess {
  public:
    virtual ~IoPortAccess() = default;
    /// Asks the kernel for access to one port with the rights the process already has; 0 when
    /// granted, else the errno (EPERM without root or CAP_SYS_RAWIO).
    virtual int RequestAccess(std::uint16_t port) = 0;
    virtual std::uint8_t In(std::uint16_t port) = 0;
    virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
};

/// ioperm for the single port (iopl only where an old kernel refuses ioperm above 0x3FF),
/// inb and outb. Where the machine has no x86 port I/O, every request fails with ENOSYS.
std::unique_ptr<IoPortAccess> MakeX86IoPortAccess();

/// "no access to I/O port 0x0378: run as root or give the program CAP_SYS_RAWIO" for EPERM;
/// for ENOSYS (no x86 port I/O, or a sandbox that forbids it) that the system has none; the
/// system's reason for any other errno.
std::string NoIoAccessMessage(std::uint16_t port, int err);

/// Reads and writes ports through IoPortAccess, asking for each port once. A port that is
/// refused reads 0xFF and ignores writes, as a missing port does; the first refusal goes to
/// the sink, later ones are silent, since the process's rights do not change while it runs.
/// The program never raises its own rights. An address that `consent` does not allow is not
/// touched at all (not even asked for), whatever the rights: the front ends ask the user
/// before they choose such an address, and this is the guard behind them.
class RawPortIo {
  public:
    RawPortIo(std::unique_ptr<IoPortAccess> access, PortMessageSink sink,
              std::shared_ptr<const RawPortConsent> consent);

    std::uint8_t Read(std::uint16_t port);
    void Write(std::uint16_t port, std::uint8_t value);

  private:
    bool Granted(std::uint16_t port);

    std::unique_ptr<IoPortAccess> access_;
    PortMessageSink sink_;
    std::shared_ptr<const RawPortConsent> consent_;
    std::bitset<0x10000> asked_;
    std::bitset<0x10000> granted_;
    bool reported_ = false;
    bool reportedBlocked_ = false;
};

} // namespace kestrin::platform
