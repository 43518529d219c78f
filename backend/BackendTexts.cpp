/*
 * Words a ChosenBackend for people in three forms: a full line, a status line, and a heading with
 * separate details. All three branch on Kind and leave out an empty Reason. The bench contents
 * come from the Bench pointer, which ChooseBackend leaves empty, so each form also works without
 * it.
 */
#include "backend/BackendTexts.h"

#include "sim/Bench.h"

namespace kestrin::backend {

namespace {

std::string RealPortsList(const ChosenBackend& backend) {
    std::string line =
        backend.RealPorts.size() == 1 ? "real parallel port: " : "real parallel ports: ";
    for (std::size_t i = 0; i < backend.RealPorts.size(); ++i) {
        if (i) line += ", ";
        line += backend.RealPorts[i];
    }
    return line;
}

std::string RealPortsLine(const ChosenBackend& backend) {
    std::string line = RealPortsList(backend);
    // The reason on real ports lists the ones that failed, so it follows the usable ones after a
    // semicolon.
    if (!backend.Reason.empty()) line += "; " + backend.Reason;
    return line;
}

std::string WhyBenchRuns(const ChosenBackend& backend) {
    return backend.Reason.empty() ? "simulated bench" : "simulated bench: " + backend.Reason;
}

} // namespace

std::string BackendLine(const ChosenBackend& backend) {
    switch (backend.Kind) {
    case BackendKind::Hardware:
        return RealPortsLine(backend);
    case BackendKind::Refused:
        return "--hw: " + backend.Reason;
    case BackendKind::Bench:
        break;
    }
    std::string line = WhyBenchRuns(backend);
    // The reason comes first here and the contents last, as in "simulated bench: chosen with --sim
    // (bench: ...)".
    if (backend.Bench != nullptr) line += " (bench: " + backend.Bench->Contents() + ")";
    return line;
}

std::string StatusBarLine(const ChosenBackend& backend) {
    // Only an opened bench has contents to put first; other cases share the wording of
    // BackendLine.
    if (backend.Kind != BackendKind::Bench || backend.Bench == nullptr) return BackendLine(backend);
    std::string line = "simulated bench: " + backend.Bench->Contents();
    if (!backend.Reason.empty()) line += " (" + backend.Reason + ")";
    // KeepProblem appears in this form only, after the contents and the reason.
    if (!backend.KeepProblem.empty()) line += "; " + backend.KeepProblem;
    return line;
}

StatusBarText StatusBarParts(const ChosenBackend& backend) {
    switch (backend.Kind) {
    case BackendKind::Hardware:
        if (backend.Reason.empty()) return {RealPortsList(backend), {}};
        // The failed ports become a single detail, keeping the heading to the ports in use.
        return {RealPortsList(backend), {{backend.Reason}}};
    case BackendKind::Refused:
        return {BackendLine(backend), {}};
    case BackendKind::Bench:
        break;
    }
    std::string heading = "simulated bench";
    if (!backend.Reason.empty()) heading += " (" + backend.Reason + ")";
    if (backend.Bench == nullptr) return {heading, {}};
    std::vector<platform::StatusPart> details = backend.Bench->ContentParts();
    // Only the first part gets the label, since the parts are read as one list. Calling front
    // requires ContentParts to return at least one part.
    details.front().text = "bench: " + details.front().text;
    return {heading, details};
}

} // namespace kestrin::backend
