#pragma once
// Ctrl-C stops the running command after its current byte or line, so that what was done so
// far is kept: the bench's EEPROM images and the trace are still written. SIGTERM and SIGHUP
// (a closed terminal, `kill`, a service manager) stop it the same way, and a wait for input
// (a terminal, a pipe, a FIFO) ends as well. A second stop signal ends the program at once. A
// reader that goes away (`kestrin-cli run f.iic | head -1`) stops the command the same way
// instead of killing the program before the bench is written back.

#include <csignal>

namespace kestrin::cli {

/// Installs the handler for SIGINT, SIGTERM, SIGHUP and SIGPIPE. A blocking call that one of
/// them interrupts returns EINTR instead of going on.
void CatchInterrupts();

/// True once a stop signal arrived (or a stop was requested) and not yet cleared.
bool Interrupted();
/// As if `signal` had arrived (SIGINT unless told).
void RequestInterrupt(int signal = SIGINT);
void ClearInterrupt();

/// Readable once a stop signal arrived, so that a wait for input can wait for both.
int InterruptWakeDescriptor();

/// The exit status for the stop signal that arrived: 128 + its number (130 for Ctrl-C).
int InterruptedExitCode();

/// Marks that the stop signal cut work short (a loop stopped before its end, a transfer was
/// cancelled) and returns InterruptedExitCode(). A command whose work was all done when the
/// signal came reports success instead.
int StoppedByInterrupt();
/// True once StoppedByInterrupt() was called since the last clear.
bool InterruptCutWork();

/// True once a write to a pipe found no reader left (SIGPIPE); the command was stopped.
bool OutputClosed();

} // namespace kestrin::cli
