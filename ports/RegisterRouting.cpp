#include "ports/RegisterRouting.h"

namespace kestrin::platform {

std::optional<RoutedAddress> RouteAddress(std::uint16_t address,
                                          std::span<const ListedPort> ports) {
    for (std::size_t i = 0; i < ports.size(); ++i) {
        // Unsigned difference: an address below the base wraps to a large offset.
        const auto offset = static_cast<std::uint16_t>(address - ports[i].Base);
        if (offset <= 2) return RoutedAddress{i, static_cast<PortRegister>(offset)};
    }
    return std::nullopt;
}

} // namespace kestrin::platform
