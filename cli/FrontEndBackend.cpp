/*
 * Turns the platform layer's decision into a running backend: hardware ports are moved over, a
 * bench is built here, and a refusal leaves only the kind and message.
 */
#include "cli/FrontEndBackend.h"

#include "sim/Bench.h"
#include "sim/BenchFile.h"

#include <utility>

namespace kestrin::cli {

FrontEndBackend CreateBackend(const platform::BackendRequest& request,
                              platform::PortMessageSink sink,
                              const platform::MachineSources& sources) {
    platform::MachineBackend machine =
        platform::OpenMachineBackend(request, std::move(sink), sources);
    FrontEndBackend backend;
    backend.Kind = machine.Decision.Kind;
    backend.Message = machine.Decision.Message;
    switch (machine.Decision.Kind) {
    case platform::BackendKind::Hardware:
        backend.Port = std::move(machine.Hardware);
        break;
    case platform::BackendKind::Bench: {
        const std::string& file = machine.Decision.BenchFile;
        auto bench = std::make_unique<sim::Bench>(file.empty() ? sim::DefaultBenchConfig()
                                                               : sim::LoadBenchFile(file));
        // Taken before the move, which empties `bench`. Port then owns the object, so this pointer
        // is valid only as long as Port keeps it.
        backend.Bench = bench.get();
        backend.Port = std::move(bench);
        break;
    }
    case platform::BackendKind::Refused:
        break;
    }
    return backend;
}

} // namespace kestrin::cli
