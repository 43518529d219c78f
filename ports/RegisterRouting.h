#pragma once
// Which register of which listed port an I/O address names.

#include "ports/ParallelPortList.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kestrin::platform {

enum class PortRegister : std::uint8_t { Data = 0, Status = 1, Control = 2 };

struct RoutedAddress {
    std::size_t PortIndex = 0; ///< index into the listed ports
    PortRegister Register = PortRegister::Data;

    bool operator==(const RoutedAddress&) const = default;
};

/// BaseAdr+0, +1 and +2 of a listed port are its data, status and control registers; any
/// other address belongs to no listed port. When two listed ranges overlap, the port listed
/// first wins.
std::optional<RoutedAddress> RouteAddress(std::uint16_t address, std::span<const ListedPort> ports);

} // namespace kestrin::platform
