#pragma once
// Which port backend kestrin-cli runs on: the simulated bench or real parallel ports.

#include "cli/CliSession.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace kestrin::cli {

struct ChosenBackend {
    std::unique_ptr<platform::PortIo> port;
    sim::Bench* bench = nullptr; ///< the same object as `port` when the bench runs
};

/// Builds the backend the options ask for and says on stderr which one runs.
ChosenBackend MakeBackend(const GlobalOptions& options, std::ostream& err);

void StartBenchTrace(sim::Bench& bench, const std::string& path);

/// Writes back the bench's EEPROM images and trace, and the timing report when asked for.
void FinishBench(sim::Bench& bench, bool timingReport, std::ostream& err);

} // namespace kestrin::cli
