#include "app/ProgramBackend.h"

#include "platform/MachineBackend.h"
#include "sim/Bench.h"
#include "sim/BenchFile.h"

#include <stdexcept>

namespace kestrin::app {

namespace {

std::unique_ptr<sim::Bench> MakeBench(const std::string& benchFile,
                                      std::vector<std::string>& notices) {
    if (!benchFile.empty()) {
        try {
            return std::make_unique<sim::Bench>(sim::LoadBenchFile(benchFile));
        } catch (const std::exception& e) {
            notices.push_back(std::string(e.what()) +
                              "\n\nKestrin runs on the default bench instead.");
        }
    }
    return std::make_unique<sim::Bench>(sim::DefaultBenchConfig());
}

} // namespace

ProgramBackend OpenProgramBackend(const platform::BackendRequest& request,
                                  platform::PortMessageSink sink,
                                  std::vector<std::string>& notices) {
    platform::MachineBackend machine = platform::OpenMachineBackend(request, std::move(sink));
    ProgramBackend backend;
    switch (machine.Decision.Kind) {
    case platform::BackendKind::Refused:
        backend.refusal = machine.Decision.Message;
        break;
    case platform::BackendKind::Hardware:
        backend.port = std::move(machine.Hardware);
        backend.description = machine.Decision.Message;
        break;
    case platform::BackendKind::Bench: {
        auto bench = MakeBench(machine.Decision.BenchFile, notices);
        sim::Bench* raw = bench.get();
        backend.description = "simulated " + bench->Describe();
        backend.afterBusWork = [raw] { raw->Flush(); };
        backend.port = std::move(bench);
        break;
    }
    }
    return backend;
}

} // namespace kestrin::app
