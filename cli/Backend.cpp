#include "cli/Backend.h"

#include "cli/FrontEndBackend.h"
#include "sim/Bench.h"

#include <ostream>

namespace kestrin::cli {

ChosenBackend MakeBackend(const GlobalOptions& options, std::ostream& err) {
    platform::BackendRequest request;
    if (options.simBench) {
        request.Mode = platform::BackendMode::Simulated;
        request.BenchFile = *options.simBench;
    } else if (options.forceHardware) {
        request.Mode = platform::BackendMode::Hardware;
    }
    FrontEndBackend backend = CreateBackend(
        request, [&err](const std::string& message) { err << "Error: " << message << '\n'; });
    if (backend.Kind == platform::BackendKind::Refused) throw UsageError(backend.Message);
    err << "kestrin-cli: " << backend.Message;
    if (backend.Bench != nullptr) err << " (" << backend.Bench->Describe() << ')';
    err << '\n';
    ChosenBackend chosen;
    chosen.bench = backend.Bench;
    chosen.port = std::move(backend.Port);
    return chosen;
}

void StartBenchTrace(sim::Bench& bench, const std::string& path) {
    bench.StartTrace(path);
}

void FinishBench(sim::Bench& bench, bool timingReport, std::ostream& err) {
    bench.Flush();
    if (timingReport) err << bench.TimingReport();
}

} // namespace kestrin::cli
