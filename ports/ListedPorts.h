#pragma once
// Opening the ports the kernel lists, and what became of each.

#include "ports/ParallelPortList.h"
#include "ports/ParportLibrary.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kestrin::platform {

/// A listed port with its claimed lines, or the problem that kept it from being claimed.
struct OpenedPort {
    ListedPort Port;
    std::unique_ptr<ParportLines> Lines;
    std::string Problem;
};

/// Claims every listed port. A port that another device holds at the moment is not asked
/// for, because claiming it would wait until that device lets go, maybe for ever.
std::vector<OpenedPort>
OpenListedPorts(std::span<const ListedPort> ports, ParportLibrary& library,
                const std::filesystem::path& parportDir = kKernelParportDir);

/// A listed port and whether it could be claimed: what the backend choice needs to know.
struct PortState {
    ListedPort Port;
    bool Usable = false;
    std::string Problem; ///< why not, when not usable
};

/// What became of each opened port, for the backend choice.
std::vector<PortState> PortStatesOf(std::span<const OpenedPort> ports);

} // namespace kestrin::platform
