/*
 * Turns a request into a running backend. Simulated mode goes straight to the bench; otherwise the
 * kernel's ports are listed and opened, their states decide the kind, and the opened ports are
 * then moved into the hardware port object or released. The result owns its port object, and
 * AfterBusWork borrows the bench from it.
 */
#include "backend/OpenBackend.h"

#include "backend/BackendChoice.h"
#include "backend/KeptBench.h"
#include "ports/HardwarePortIo.h"
#include "ports/ListedPorts.h"
#include "sim/Bench.h"
#include "sim/BenchFile.h"

#include <utility>

namespace kestrin::backend {

namespace {

void BuildBench(ChosenBackend& chosen) {
    // The default bench keeps its chips in the user's state folder, as a real chip keeps its
    // bytes; a bench file names its own images.
    auto bench = chosen.BenchFile.empty()
                     ? OpenDefaultBenchKeptIn(DefaultBenchFolder(), chosen.KeepProblem)
                     : std::make_unique<sim::Bench>(sim::LoadBenchFile(chosen.BenchFile));
    // Taken before the move empties bench; the object itself stays where it is, so the pointer
    // holds as long as Port owns it.
    chosen.Bench = bench.get();
    chosen.Port = std::move(bench);
}

} // namespace

ChosenBackend OpenBackend(const BackendRequest& request, platform::PortMessageSink sink,
                          const MachineSources& sources) {
    if (request.Mode == BackendMode::Simulated) {
        ChosenBackend chosen = ChooseBackend(request, {});
        BuildBench(chosen);
        return chosen;
    }

    const std::vector<platform::ListedPort> listed = platform::ListKernelPorts(sources.ParportDir);
    std::vector<platform::OpenedPort> opened;
    // The library is made only when a port is listed, so a machine without ports does not need it.
    if (!listed.empty()) {
        const std::unique_ptr<platform::ParportLibrary> library = sources.MakeLibrary();
        opened = platform::OpenListedPorts(listed, *library, sources.ParportDir);
    }
    const std::vector<platform::PortState> states = platform::PortStatesOf(opened);
    ChosenBackend chosen = ChooseBackend(request, states);
    switch (chosen.Kind) {
    case BackendKind::Hardware: {
        std::vector<std::uint16_t> listedBases;
        for (const platform::ListedPort& port : listed)
            listedBases.push_back(port.Base);
        // The consent starts from every listed base, including those of ports that could not be
        // opened, and is shared with the raw port object, so a later yes reaches it.
        chosen.RawPorts = std::make_shared<platform::RawPortConsent>(listedBases);
        chosen.Port = std::make_unique<platform::HardwarePortIo>(
            platform::ListedPortIo(std::move(opened), sink),
            platform::RawPortIo(sources.MakeIoAccess(), sink, chosen.RawPorts));
        break;
    }
    case BackendKind::Bench:
        opened.clear(); // the ports claimed to look are let go before the bench starts
        BuildBench(chosen);
        break;
    case BackendKind::Refused:
        break;
    }
    return chosen;
}

std::function<void()> AfterBusWork(const ChosenBackend& backend) {
    sim::Bench* bench = backend.Bench;
    if (bench == nullptr) return {};
    // The function holds a plain pointer, so it must not be called once the ChosenBackend that
    // owns the bench is gone.
    return [bench] { bench->Flush(); };
}

} // namespace kestrin::backend
