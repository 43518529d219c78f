#pragma once
// Which port backend kestrin-cli runs on: the simulated bench or real parallel ports.

#include "backend/ChosenBackend.h"
#include "cli/CliSession.h"

#include <iosfwd>
#include <string>

namespace kestrin::cli {

/// Builds the backend the options ask for and says on stderr which one runs, when stderr is a
/// terminal or with -v. A refused --hw is a UsageError.
backend::ChosenBackend MakeBackend(const GlobalOptions& options, std::ostream& err);

/// Refuses, as a UsageError, a --trace or an output `file` that is the bench file or a chip
/// image of the bench the options ask for (backend::BenchFilesFor), before anything is opened
/// or written: "--trace a0.bin is the image of the 24C02 at A0 on the bench; choose another
/// file". The session checks the trace; a command that writes a file checks both, before it
/// makes its file.
void RefuseBenchFilesAsOutputs(const GlobalOptions& options, const std::string& file = {});

void StartBenchTrace(sim::Bench& bench, const std::string& path);

/// Writes back the bench's EEPROM images and trace, and the timing report when asked for.
void FinishBench(sim::Bench& bench, bool timingReport, std::ostream& err);

} // namespace kestrin::cli
