#include "cli/Commands.h"

#include "console/LineRunner.h"

#include <CLI/CLI.hpp>
#include <ostream>

namespace kestrin::cli {

namespace {

/// Prints "Dev: A0" for every write address that answers.
int ScanBus(CliSession& session) {
    int found = 0;
    console::ScanForDevices(session.Driver(), [&session, &found](std::uint8_t adr) {
        session.Out() << console::DeviceLine(adr) << '\n';
        ++found;
    });
    session.ReportBusState();
    // Silence would read as "ran, nothing to report": a wrong port or profile looks just so.
    if (found == 0 && !session.BusFailed()) {
        session.Err() << "kestrin-cli: no device answered (check --port, --profile and the "
                         "adapter)\n";
    }
    return session.BusFailed() ? kExitBusError : kExitOk;
}

} // namespace

CommandHandler AddScanCommand(CLI::App& command) {
    command.footer(
        "Examples:\n"
        "  kestrin-cli scan                   Dev: A0 ... for each write address that answers\n"
        "  kestrin-cli --port LPT2 --hw scan  the same on a real second port\n");
    return [](CommandRun& run) { return ScanBus(run.Session()); };
}

} // namespace kestrin::cli
