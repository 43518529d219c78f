#include "cli/Interrupt.h"

#include <csignal>

namespace kestrin::cli {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void OnInterrupt(int signal) {
    gInterrupted = 1;
    // The next one is not caught: a command that does not stop can still be ended.
    std::signal(signal, SIG_DFL);
}

} // namespace

void CatchInterrupts() {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
}

bool Interrupted() {
    return gInterrupted != 0;
}

void RequestInterrupt() {
    gInterrupted = 1;
}

void ClearInterrupt() {
    gInterrupted = 0;
}

} // namespace kestrin::cli
