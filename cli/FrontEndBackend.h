#pragma once
// The backend both programs run on, built the same way in each: the machine's parallel ports
// or the simulated bench. It lives beside the front ends because it is the one place that
// knows both the platform layer and the bench; the platform layer only decides.

#include "platform/BackendChoice.h"
#include "platform/MachineBackend.h"
#include "platform/PortIo.h"
#include "platform/PortMessageSink.h"

#include <memory>
#include <string>

namespace kestrin::sim {
class Bench;
}

namespace kestrin::cli {

struct FrontEndBackend {
    platform::BackendKind Kind = platform::BackendKind::Bench;
    /// The port backend; empty when the choice was refused.
    std::unique_ptr<platform::PortIo> Port;
    /// The same object as Port when the bench runs, else nullptr.
    sim::Bench* Bench = nullptr;
    /// Which backend runs ("simulated bench: no parallel port found"), or, when refused, the
    /// error to show before the program ends.
    std::string Message;
};

/// Chooses and builds the backend. The bench file is read only when the bench runs; its
/// errors (BenchFileError, naming the file and line) pass to the caller. Messages of the
/// hardware backend (a refused I/O port, a port in use) go to `sink`.
FrontEndBackend CreateBackend(const platform::BackendRequest& request,
                              platform::PortMessageSink sink,
                              const platform::MachineSources& sources = {});

} // namespace kestrin::cli
