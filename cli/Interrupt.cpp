#include "cli/Interrupt.h"

#include <csignal>

namespace kestrin::cli {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;
volatile std::sig_atomic_t gOutputClosed = 0;

extern "C" void OnInterrupt(int signal) {
    gInterrupted = 1;
    // The next one is not caught: a command that does not stop can still be ended.
    std::signal(signal, SIG_DFL);
}

// Stays installed: every later write to the closed pipe fails with EPIPE instead of ending the
// program, so the command stops after its current line and the bench is still written back.
extern "C" void OnOutputClosed(int) {
    gOutputClosed = 1;
    gInterrupted = 1;
}

} // namespace

void CatchInterrupts() {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    std::signal(SIGPIPE, OnOutputClosed);
}

bool Interrupted() {
    return gInterrupted != 0;
}

void RequestInterrupt() {
    gInterrupted = 1;
}

void ClearInterrupt() {
    gInterrupted = 0;
    gOutputClosed = 0;
}

bool OutputClosed() {
    return gOutputClosed != 0;
}

} // namespace kestrin::cli
