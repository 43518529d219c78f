#include "cli/Commands.h"

#include "bus/BusRecovery.h"

#include <ostream>

namespace kestrin::cli {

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

} // namespace kestrin::cli
