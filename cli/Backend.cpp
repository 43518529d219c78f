#include "cli/Backend.h"

#include "backend/BackendTexts.h"
#include "backend/BenchFiles.h"
#include "backend/OpenBackend.h"
#include "platform/Conversion.h"
#include "sim/Bench.h"

#include <ostream>

namespace kestrin::cli {

namespace {

backend::BackendRequest RequestOf(const GlobalOptions& options) {
    backend::BackendRequest request;
    if (options.simBench) {
        request.Mode = backend::BackendMode::Simulated;
        request.BenchFile = *options.simBench;
    } else if (options.forceHardware) {
        request.Mode = backend::BackendMode::Hardware;
    }
    return request;
}

} // namespace

backend::ChosenBackend MakeBackend(const GlobalOptions& options, std::ostream& err) {
    backend::ChosenBackend chosen =
        backend::OpenBackend(RequestOf(options), [&err](const std::string& message) {
            err << "Error: " << platform::PrintableText(message) << '\n';
        });
    if (chosen.Kind == backend::BackendKind::Refused)
        throw UsageError(backend::BackendLine(chosen));
    // The line is for a person at the terminal; a script's log gets it only when asked.
    if (options.verbose || options.errIsTerminal) {
        err << "kestrin-cli: " << platform::PrintableText(backend::BackendLine(chosen)) << '\n';
    }
    if (!chosen.KeepProblem.empty())
        err << "kestrin-cli: " << platform::PrintableText(chosen.KeepProblem) << '\n';
    return chosen;
}

void RefuseBenchFilesAsOutputs(const GlobalOptions& options, const std::string& file) {
    if (options.traceFile.empty() && file.empty()) return;
    const std::vector<platform::FileInUse> inUse = backend::BenchFilesFor(RequestOf(options));
    const auto refuse = [&inUse](const std::string& output, const std::string& option) {
        if (output.empty()) return;
        if (const platform::FileInUse* used = platform::FindFileInUse(output, inUse))
            throw UsageError(platform::FileInUseRefusal(output, *used, option));
    };
    refuse(options.traceFile, "--trace");
    refuse(file, "");
}

void StartBenchTrace(sim::Bench& bench, const std::string& path) {
    bench.StartTrace(path, sim::Bench::TraceStart::AtFirstEdge);
}

void FinishBench(sim::Bench& bench, bool timingReport, std::ostream& err) {
    bench.Flush();
    if (timingReport) err << bench.TimingReport();
    // The trace is put in place here, not when the bench goes: a rename that fails must reach
    // the exit status (TraceError, with the system's reason), not only stderr.
    bench.StopTrace();
}

} // namespace kestrin::cli
