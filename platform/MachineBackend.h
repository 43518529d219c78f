#pragma once
// Looking at the machine's parallel ports and choosing the backend, in one call for both
// programs. The bench itself is built by the front ends, so this layer needs no simulator.

#include "platform/BackendChoice.h"
#include "platform/ParallelPortList.h"
#include "platform/ParportLibrary.h"
#include "platform/PortIo.h"
#include "platform/PortMessageSink.h"
#include "platform/RawPortIo.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace kestrin::platform {

/// Where the machine is looked at; the defaults are the real ones, tests put fakes in.
struct MachineSources {
    std::filesystem::path ParportDir = kKernelParportDir;
    std::function<std::unique_ptr<ParportLibrary>()> MakeLibrary = MakeIeee1284Library;
    std::function<std::unique_ptr<IoPortAccess>()> MakeIoAccess = MakeX86IoPortAccess;
};

struct MachineBackend {
    BackendDecision Decision;
    /// The hardware backend when Decision.Kind is Hardware, else empty (and every port that
    /// was claimed to find that out is released again).
    std::unique_ptr<PortIo> Hardware;
};

/// With --sim nothing is opened. Otherwise the listed ports are claimed and the choice made;
/// port messages of the hardware backend go to `sink`.
MachineBackend OpenMachineBackend(const BackendRequest& request, PortMessageSink sink,
                                  const MachineSources& sources = {});

} // namespace kestrin::platform
