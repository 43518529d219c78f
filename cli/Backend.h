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

void StartBenchTrace(sim::Bench& bench, const std::string& path);

/// Writes back the bench's EEPROM images and trace, and the timing report when asked for.
void FinishBench(sim::Bench& bench, bool timingReport, std::ostream& err);

} // namespace kestrin::cli
