#pragma once
// Looking at the machine's parallel ports, choosing the backend and building it, in one call
// for both programs.

#include "backend/ChosenBackend.h"
#include "ports/ParallelPortList.h"
#include "ports/ParportLibrary.h"
#include "ports/PortMessageSink.h"
#include "ports/RawPortIo.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace kestrin::backend {

/// Where the machine is looked at; the defaults are the real ones, tests put fakes in.
struct MachineSources {
    std::filesystem::path ParportDir = platform::kKernelParportDir;
    std::function<std::unique_ptr<platform::ParportLibrary>()> MakeLibrary =
        platform::MakeIeee1284Library;
    std::function<std::unique_ptr<platform::IoPortAccess>()> MakeIoAccess =
        platform::MakeX86IoPortAccess;
};

/// With --sim no real port is opened. Otherwise the listed ports are claimed and the choice
/// made; every port claimed only to find that out is released again when the bench runs.
/// The bench file is read only when the bench runs; its errors (BenchFileError, naming the
/// file and line) pass to the caller. Messages of the hardware backend (a refused I/O port, a
/// port in use) go to `sink`.
ChosenBackend OpenBackend(const BackendRequest& request, platform::PortMessageSink sink,
                          const MachineSources& sources = {});

/// What runs after each piece of bus work: the bench writes changed EEPROM images back;
/// nothing (an empty function) for real ports.
std::function<void()> AfterBusWork(const ChosenBackend& backend);

} // namespace kestrin::backend
