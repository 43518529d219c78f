#pragma once
// The lines that say which backend runs, built from the chosen backend's fields.

#include "backend/ChosenBackend.h"
#include "platform/StatusParts.h"

#include <string>
#include <vector>

namespace kestrin::backend {

/// What kestrin-cli says on stderr after "kestrin-cli: ": the reason first, then what stands
/// on the bench ("simulated bench: no parallel port found (bench: LPT1 0378, ...)"), or the
/// real ports ("real parallel port: LPT1 0x0378 (parport0)"). For Refused: the error
/// ("--hw: no parallel port found (...)").
std::string BackendLine(const ChosenBackend& backend);

/// The window's status bar line. The bench's chips come first, since a line too long for the
/// status bar loses its end: "simulated bench: LPT1 0378, ..., LM75 at 90 (chosen with
/// --sim)". Real ports and a refusal read as in BackendLine.
std::string StatusBarLine(const ChosenBackend& backend);

/// The window's status bar in two lines, each short enough for the window: what runs and why
/// ("simulated bench (no parallel port found)", "real parallel port: LPT1 0x0378 (parport0)"),
/// and what stands there ("bench: LPT1 0378, Philips Standard wiring, 24C02 at A0, ...", or
/// why other ports cannot be used; empty when there is nothing more to say).
struct StatusBarText {
    std::string heading;
    std::vector<platform::StatusPart> details;
};
StatusBarText StatusBarParts(const ChosenBackend& backend);

} // namespace kestrin::backend
