#include "cli/Backend.h"

#include "sim/Bench.h"
#include "sim/BenchFile.h"

#include <ostream>

namespace kestrin::cli {

ChosenBackend MakeBackend(const GlobalOptions& options, std::ostream& err) {
    if (options.forceHardware) {
        throw UsageError("--hw: real parallel ports are not supported by this build yet");
    }
    sim::BenchConfig config = options.simBench && !options.simBench->empty()
                                  ? sim::LoadBenchFile(*options.simBench)
                                  : sim::DefaultBenchConfig();
    auto bench = std::make_unique<sim::Bench>(std::move(config));
    err << "kestrin-cli: simulated " << bench->Describe() << '\n';
    ChosenBackend chosen;
    chosen.bench = bench.get();
    chosen.port = std::move(bench);
    return chosen;
}

void StartBenchTrace(sim::Bench& bench, const std::string& path) { bench.StartTrace(path); }

void FinishBench(sim::Bench& bench, bool timingReport, std::ostream& err) {
    bench.Flush();
    if (timingReport) err << bench.TimingReport();
}

} // namespace kestrin::cli
