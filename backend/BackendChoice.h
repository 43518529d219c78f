#pragma once
// Which backend a program runs on: the machine's parallel ports or the simulated bench.

#include "backend/ChosenBackend.h"
#include "ports/ListedPorts.h"

#include <span>

namespace kestrin::backend {

/// Real ports when the system lists at least one and one of them could be claimed, else the
/// bench; --sim always gives the bench (the ports are not even looked at), --hw real ports or
/// a refusal that says why, never a silent bench. Nothing is opened: Port and Bench stay empty.
ChosenBackend ChooseBackend(const BackendRequest& request,
                            std::span<const platform::PortState> ports);

} // namespace kestrin::backend
