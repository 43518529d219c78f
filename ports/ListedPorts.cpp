/*
 * Tries to claim each listed port in turn and records its lines or its problem. A failure does not
 * end the loop, so the result has one entry per port, in the list's order.
 */
#include "ports/ListedPorts.h"

#include "ports/ParportProblems.h"

namespace kestrin::platform {

std::vector<OpenedPort> OpenListedPorts(std::span<const ListedPort> ports, ParportLibrary& library,
                                        const std::filesystem::path& parportDir) {
    std::vector<OpenedPort> opened;
    opened.reserve(ports.size());
    for (const ListedPort& port : ports) {
        OpenedPort entry{port, nullptr, {}};
        const std::string holder = ActiveDevice(port.Name, parportDir);
        if (!holder.empty()) {
            entry.Problem = InUseProblem(port.Name, holder);
        } else {
            ClaimResult claimed = library.Claim(port);
            entry.Lines = std::move(claimed.Lines);
            // The missing lines decide, not the text: a failed claim that brings no reason gets a
            // general one.
            if (!entry.Lines)
                entry.Problem =
                    claimed.Problem.empty() ? port.Name + " cannot be claimed" : claimed.Problem;
        }
        opened.push_back(std::move(entry));
    }
    return opened;
}

// Port and problem are copied and the lines only tested, so ownership stays with the opened ports.
std::vector<PortState> PortStatesOf(std::span<const OpenedPort> ports) {
    std::vector<PortState> states;
    states.reserve(ports.size());
    for (const OpenedPort& opened : ports)
        states.push_back({opened.Port, opened.Lines != nullptr, opened.Problem});
    return states;
}

} // namespace kestrin::platform
