/*
 * Turns the requested mode and the state of the listed ports into one decision: a kind, a bench
 * file and a message. It opens no port itself and relies on the Usable flags and Problem texts it
 * is given. A simulated request is settled first, then the case without a usable port; what is
 * left is real hardware, so the last part can count on at least one usable port.
 */
#include "platform/BackendChoice.h"

#include "platform/Conversion.h"

#include <algorithm>

namespace kestrin::platform {

namespace {

/// "LPT1 0x0378 (parport0)"; ports beyond the fourth have no LPT name but still answer at
/// their addresses.
std::string DescribePort(const ListedPort& port, std::size_t position) {
    std::string text;
    if (position < 4) text = "LPT" + std::to_string(position + 1) + " ";
    // Four digits pad the address: a base of 0x378 is shown as "0x0378".
    return text + "0x" + IntToHex(port.Base, 4) + " (" + port.Name + ")";
}

std::string Problems(std::span<const PortState> ports) {
    std::string text;
    for (const PortState& state : ports) {
        if (state.Usable) continue;
        if (!text.empty()) text += "; ";
        text += state.Problem;
    }
    return text;
}

} // namespace

BackendDecision ChooseBackend(const BackendRequest& request, std::span<const PortState> ports) {
    if (request.Mode == BackendMode::Simulated) {
        const std::string file =
            request.BenchFile.empty() ? std::string() : " " + request.BenchFile;
        return {BackendKind::Bench, request.BenchFile, "simulated bench: chosen with --sim" + file};
    }

    // For an empty list any_of gives false, so having no ports at all also takes the branch below.
    const bool anyUsable =
        std::any_of(ports.begin(), ports.end(), [](const PortState& s) { return s.Usable; });
    if (!anyUsable) {
        if (request.Mode == BackendMode::Hardware) {
            if (ports.empty())
                return {BackendKind::Refused,
                        {},
                        "--hw: no parallel port found (the kernel lists none; load the "
                        "parport_pc and ppdev modules)"};
            return {
                BackendKind::Refused, {}, "--hw: no parallel port can be used: " + Problems(ports)};
        }
        if (ports.empty()) return {BackendKind::Bench, {}, kNoPortFoundText};
        return {BackendKind::Bench, {}, "simulated bench: " + Problems(ports)};
    }

    std::string usable;
    std::size_t count = 0;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (!ports[i].Usable) continue;
        if (count++) usable += ", ";
        // The index in the whole list is passed, not the count of usable ports: if the first port
        // is unusable, the second is still named LPT2.
        usable += DescribePort(ports[i].Port, i);
    }
    std::string message = (count == 1 ? "real parallel port: " : "real parallel ports: ") + usable;
    const std::string problems = Problems(ports);
    if (!problems.empty()) message += "; " + problems;
    return {BackendKind::Hardware, {}, message};
}

} // namespace kestrin::platform
