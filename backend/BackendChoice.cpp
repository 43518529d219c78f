/*
 * Decides the backend from the request and the port states alone, and records the reason in words
 * for the texts shown later. A simulated request returns before the ports are read. Otherwise one
 * usable port is enough for Hardware; with none, the mode decides between Refused and the bench.
 */
#include "backend/BackendChoice.h"

#include "platform/Conversion.h"

#include <algorithm>

namespace kestrin::backend {

namespace {

/// "LPT1 0x0378 (parport0)"; ports beyond the fourth have no LPT name but still answer at
/// their addresses.
std::string DescribePort(const platform::ListedPort& port, std::size_t position) {
    std::string text;
    // Positions count from zero, so position 0 is LPT1 and position 3 is LPT4.
    if (position < 4) text = "LPT" + std::to_string(position + 1) + " ";
    return text + "0x" + platform::IntToHex(port.Base, 4) + " (" + port.Name + ")";
}

std::string Problems(std::span<const platform::PortState> ports) {
    std::string text;
    for (const platform::PortState& state : ports) {
        // Usable ports add nothing, so the result is empty when all ports work or the list is
        // empty.
        if (state.Usable) continue;
        if (!text.empty()) text += "; ";
        text += state.Problem;
    }
    return text;
}

} // namespace

ChosenBackend ChooseBackend(const BackendRequest& request,
                            std::span<const platform::PortState> ports) {
    ChosenBackend chosen;
    if (request.Mode == BackendMode::Simulated) {
        chosen.Kind = BackendKind::Bench;
        chosen.BenchFile = request.BenchFile;
        chosen.Reason = "chosen with --sim";
        if (!request.BenchFile.empty()) chosen.Reason += " " + request.BenchFile;
        return chosen;
    }

    const bool anyUsable = std::any_of(ports.begin(), ports.end(),
                                       [](const platform::PortState& s) { return s.Usable; });
    if (!anyUsable) {
        if (request.Mode == BackendMode::Hardware) {
            chosen.Kind = BackendKind::Refused;
            chosen.Reason = ports.empty() ? "no parallel port found (the kernel lists none; load "
                                            "the parport_pc and ppdev modules)"
                                          : "no parallel port can be used: " + Problems(ports);
            return chosen;
        }
        chosen.Kind = BackendKind::Bench;
        // An empty list would give an empty Problems text, so it gets a sentence of its own.
        chosen.Reason = ports.empty() ? "no parallel port found" : Problems(ports);
        return chosen;
    }

    chosen.Kind = BackendKind::Hardware;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        // The index counts unusable ports too: if the first of two ports fails, the second is
        // still listed as LPT2.
        if (ports[i].Usable) chosen.RealPorts.push_back(DescribePort(ports[i].Port, i));
    }
    // Even on real ports the reason names those that could not be used; it is empty when all
    // could.
    chosen.Reason = Problems(ports);
    return chosen;
}

} // namespace kestrin::backend
