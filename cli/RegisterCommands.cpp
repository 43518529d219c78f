#include "cli/I2cToolsCommands.h"

#include <ostream>

namespace kestrin::cli {

int GetRegister(CliSession& session, std::vector<bus::I2cMessage>& messages, DataMode mode) {
    if (!SendTransfer(session, messages)) return kExitBusError;
    session.Out() << FormatGetResult(messages, mode) << '\n';
    return kExitOk;
}

int SetRegister(CliSession& session, std::vector<bus::I2cMessage>& messages) {
    // Silent when it worked, as i2cset is: a script checks the exit status.
    return SendTransfer(session, messages) ? kExitOk : kExitBusError;
}

} // namespace kestrin::cli
