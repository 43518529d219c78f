#include "cli/Commands.h"

#include "bus/BusRecovery.h"

#include <CLI/CLI.hpp>
#include <ostream>

namespace kestrin::cli {

namespace {

/// Frees a bus that a device stuck in a read holds: clocks SCL until SDA is let go, then sends
/// a stop. 0 and the result on stdout when both lines are high, else 1 and why on stderr.
int RecoverBus(CliSession& session) {
    const bus::BusRecovery recovery = session.Driver().RecoverBus();
    const std::string text = bus::RecoveryText(recovery);
    if (recovery.Freed()) {
        session.Out() << text << '\n';
        return kExitOk;
    }
    session.Err() << text << '\n';
    return kExitBusError;
}

} // namespace

CommandHandler AddRecoverCommand(CLI::App& command) {
    command.footer("Example:\n"
                   "  kestrin-cli recover   clocks SCL until SDA is let go, then sends a stop\n");
    return [](CommandRun& run) { return RecoverBus(run.Session()); };
}

} // namespace kestrin::cli
