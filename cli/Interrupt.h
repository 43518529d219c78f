#pragma once
// Ctrl-C stops the running command after its current byte or line, so that what was done so
// far is kept: the bench's EEPROM images and the trace are still written. A second Ctrl-C ends
// the program at once. A reader that goes away (`kestrin-cli run f.iic | head -1`) stops the
// command the same way instead of killing the program before the bench is written back.

namespace kestrin::cli {

/// Installs the handler for SIGINT, SIGTERM and SIGPIPE.
void CatchInterrupts();

/// True once an interrupt arrived (or was requested) and not yet cleared.
bool Interrupted();
void RequestInterrupt();
void ClearInterrupt();

/// True once a write to a pipe found no reader left (SIGPIPE); the command was stopped.
bool OutputClosed();

} // namespace kestrin::cli
