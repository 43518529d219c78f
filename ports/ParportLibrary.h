#pragma once
// The few calls we make on a parallel port through libieee1284, behind an interface so that
// tests put a fake port in its place.

#include "ports/ParallelPortList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrin::platform {

/// One opened and claimed port, in libieee1284's terms: status and control in IEEE 1284
/// polarity, control as its four lines. A read that fails gives nothing. Destroying it
/// releases the port.
class ParportLines {
  public:
    virtual ~ParportLines() = default;

    virtual std::optional<std::uint8_t> ReadData() = 0;
    virtual void WriteData(std::uint8_t value) = 0;
    virtual std::optional<std::uint8_t> ReadStatus() = 0;
    virtual std::optional<std::uint8_t> ReadControl() = 0;
    virtual void WriteControl(std::uint8_t lines) = 0;
};

/// A claimed port, or why the port could not be claimed ("parport0: ...").
struct ClaimResult {
    std::unique_ptr<ParportLines> Lines;
    std::string Problem;
};

/// Opens and claims listed ports.
class ParportLibrary {
  public:
    virtual ~ParportLibrary() = default;
    virtual ClaimResult Claim(const ListedPort& port) = 0;
};

/// The real one: libieee1284, which goes through ppdev (/dev/parportN) where the kernel
/// offers it, so members of the lp group need no root.
std::unique_ptr<ParportLibrary> MakeIeee1284Library();

} // namespace kestrin::platform
