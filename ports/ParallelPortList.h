#pragma once
// The parallel ports that the kernel's parport driver lists: this machine's LPT table.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kestrin::platform {

/// Where the parport driver publishes its ports, one directory per port.
inline constexpr const char* kKernelParportDir = "/proc/sys/dev/parport";

/// One port as the kernel lists it.
struct ListedPort {
    std::string Name;       ///< "parport0"
    int Number = 0;         ///< the 0 of "parport0"; the kernel's order
    std::uint16_t Base = 0; ///< the base I/O address of its three registers

    bool operator==(const ListedPort&) const = default;
};

/// LPT1..LPT4: the bases of the first four listed ports, 0 where fewer exist.
using LptTable = std::array<std::uint16_t, 4>;

/// The ports under `parportDir` (entries named parportN with a base-addr file), in the
/// kernel's order. A missing directory means no port; an entry whose base cannot be read, is
/// 0 or lies outside the 16-bit I/O space is left out, since no port address reaches it.
std::vector<ListedPort>
ListKernelPorts(const std::filesystem::path& parportDir = kKernelParportDir);

/// The table of the first four ports, in the order given.
LptTable BuildLptTable(std::span<const ListedPort> ports);

/// The name of the device that holds `portName` at the moment ("lp0", "ppdev1"), empty when
/// none does or the kernel does not say.
std::string ActiveDevice(const std::string& portName,
                         const std::filesystem::path& parportDir = kKernelParportDir);

} // namespace kestrin::platform
