#pragma once
// The port backend the window runs on: the machine's parallel ports or the simulated bench.

#include "platform/BackendChoice.h"
#include "platform/PortIo.h"
#include "platform/PortMessageSink.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrin::app {

struct ProgramBackend {
    std::unique_ptr<platform::PortIo> port; ///< empty when the choice was refused
    /// For the status bar: what the program runs on and why ("simulated bench: no parallel
    /// port found (bench: LPT1 0378, ...)").
    std::string description;
    /// The bench writes changed EEPROM images back after each piece of bus work.
    std::function<void()> afterBusWork;
    /// Why there is no backend (--hw without a usable port).
    std::string refusal;
};

/// The status bar line for the bench: why it runs and what stands on it.
std::string BenchDescription(const std::string& reason, const std::string& bench);

/// Opens what the request asks for. A bench file that cannot be used is reported in
/// `notices` and the default bench stands in, so the program still starts.
ProgramBackend OpenProgramBackend(const platform::BackendRequest& request,
                                  platform::PortMessageSink sink,
                                  std::vector<std::string>& notices);

} // namespace kestrin::app
