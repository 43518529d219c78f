#pragma once
// Ctrl-C stops the running command after its current byte or line, so that what was done so
// far is kept: the bench's EEPROM images and the trace are still written. A second Ctrl-C ends
// the program at once.

namespace kestrin::cli {

/// Installs the handler for SIGINT and SIGTERM.
void CatchInterrupts();

/// True once an interrupt arrived (or was requested) and not yet cleared.
bool Interrupted();
void RequestInterrupt();
void ClearInterrupt();

} // namespace kestrin::cli
