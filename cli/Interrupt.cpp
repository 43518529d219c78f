#include "cli/Interrupt.h"

#include <cerrno>
#include <csignal>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace kestrin::cli {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t gSignal = 0; // the stop signal that arrived, 0 for none
volatile std::sig_atomic_t gCutWork = 0;
volatile std::sig_atomic_t gOutputClosed = 0;

// The self-pipe: a signal handler may only write(), and a byte left in the pipe wakes a wait
// for input even when the signal came just before the wait began.
int gWakeRead = -1;
int gWakeWrite = -1;

void OpenWakePipe() {
    static std::once_flag once;
    std::call_once(once, [] {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return; // waits then see no wake-up
        gWakeRead = ends[0];
        gWakeWrite = ends[1];
    });
}

void Wake() {
    const int saved = errno;
    if (gWakeWrite >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t ignored = ::write(gWakeWrite, &byte, 1);
    }
    errno = saved;
}

extern "C" void OnStopSignal(int signal) {
    if (gSignal == 0) gSignal = signal;
    // The next one is not caught: a command that does not stop can still be ended.
    for (const int s : kStopSignals)
        std::signal(s, SIG_DFL);
    Wake();
}

// Stays installed: every later write to the closed pipe fails with EPIPE instead of ending the
// program, so the command stops after its current line and the bench is still written back.
extern "C" void OnOutputClosed(int) {
    gOutputClosed = 1;
    if (gSignal == 0) gSignal = SIGPIPE;
    Wake();
}

void Install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read that waits for a terminal or a FIFO returns, so the stop is seen.
    action.sa_flags = 0;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

void CatchInterrupts() {
    OpenWakePipe();
    for (const int s : kStopSignals)
        Install(s, OnStopSignal);
    Install(SIGPIPE, OnOutputClosed);
}

bool Interrupted() {
    return gSignal != 0;
}

void RequestInterrupt(int signal) {
    OpenWakePipe();
    if (gSignal == 0) gSignal = signal;
    Wake();
}

void ClearInterrupt() {
    gSignal = 0;
    gCutWork = 0;
    gOutputClosed = 0;
    char bytes[64];
    if (gWakeRead >= 0) {
        while (::read(gWakeRead, bytes, sizeof bytes) > 0) {
        }
    }
}

int InterruptWakeDescriptor() {
    OpenWakePipe();
    return gWakeRead;
}

int InterruptedExitCode() {
    return 128 + (gSignal != 0 ? static_cast<int>(gSignal) : SIGINT);
}

int StoppedByInterrupt() {
    gCutWork = 1;
    return InterruptedExitCode();
}

bool InterruptCutWork() {
    return gCutWork != 0;
}

bool OutputClosed() {
    return gOutputClosed != 0;
}

} // namespace kestrin::cli
