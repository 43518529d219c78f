#include "app/ProgramBackend.h"

#include "cli/FrontEndBackend.h"
#include "sim/Bench.h"

#include <stdexcept>

namespace kestrin::app {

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
        backend.description += " (" + bench->Describe() + ")";
        backend.afterBusWork = [bench] { bench->Flush(); };
    }
    backend.port = std::move(chosen.Port);
    return backend;
}

} // namespace kestrin::app
