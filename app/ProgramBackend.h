#pragma once
// The port backend the window runs on: the machine's parallel ports or the simulated bench.

#include "backend/ChosenBackend.h"
#include "ports/PortMessageSink.h"

#include <string>
#include <vector>

namespace kestrin::app {

/// Opens what the request asks for. Unlike kestrin-cli, the window does not end on a bench
/// file that cannot be used: the problem goes to `notices` and the default bench stands in,
/// so the program still starts. A refused --hw comes back as Refused, without a port.
backend::ChosenBackend OpenProgramBackend(const backend::BackendRequest& request,
                                          platform::PortMessageSink sink,
                                          std::vector<std::string>& notices);

} // namespace kestrin::app
