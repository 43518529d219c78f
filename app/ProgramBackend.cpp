#include "app/ProgramBackend.h"

#include "cli/FrontEndBackend.h"
#include "sim/Bench.h"

#include <stdexcept>

namespace kestrin::app {

std::string BenchDescription(const std::string& reason, const std::string& bench) {
    // "bench: LPT1 0378, ..." and "simulated bench: chosen with --sim" read as one line, the
    // chips first, since a line too long for the status bar loses its end:
    // "simulated bench: LPT1 0378, ..., LM75 at 90 (chosen with --sim)".
    constexpr std::string_view kReasonPrefix = "simulated bench: ";
    constexpr std::string_view kBenchPrefix = "bench: ";
    std::string why = reason;
    if (why.rfind(kReasonPrefix, 0) == 0) why.erase(0, kReasonPrefix.size());
    std::string what = bench;
    if (what.rfind(kBenchPrefix, 0) == 0) what.erase(0, kBenchPrefix.size());
    std::string line = "simulated bench: " + what;
    if (!why.empty()) line += " (" + why + ")";
    return line;
}

ProgramBackend OpenProgramBackend(const platform::BackendRequest& request,
                                  platform::PortMessageSink sink,
                                  std::vector<std::string>& notices) {
    cli::FrontEndBackend chosen;
    try {
        chosen = cli::CreateBackend(request, sink);
    } catch (const std::exception& e) {
        // Only a bench file throws here, and with --sim no real port was opened.
        notices.push_back(std::string(e.what()) + "\n\nKestrin runs on the default bench instead.");
        chosen = cli::CreateBackend({platform::BackendMode::Simulated, {}}, sink);
    }
    ProgramBackend backend;
    if (chosen.Kind == platform::BackendKind::Refused) {
        backend.refusal = chosen.Message;
        return backend;
    }
    backend.description = chosen.Message;
    if (sim::Bench* bench = chosen.Bench) {
        backend.description = BenchDescription(chosen.Message, bench->Describe());
        backend.afterBusWork = [bench] { bench->Flush(); };
    }
    backend.port = std::move(chosen.Port);
    return backend;
}

} // namespace kestrin::app
