#pragma once
// What the commands in the manner of i2c-tools share: detect (i2cdetect), transfer
// (i2ctransfer), get and set (i2cget, i2cset). Their arguments are read before the bus is
// opened, so that a typo costs no calibration.

#include "bus/MessageTransfer.h"
#include "cli/CliSession.h"

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kestrin::cli {

/// -y: accepted as i2c-tools take it; there is nothing to confirm.
void AddYesFlag(CLI::App& command, bool& yes);
/// -f: accepted as i2c-tools take it; there is no kernel driver here to force past.
void AddForceFlag(CLI::App& command, bool& force);
/// -a: allow the reserved addresses.
void AddAllFlag(CLI::App& command, bool& allAddresses);

/// Sends the messages as one transfer; when it does not complete, says why on stderr (the
/// bus check's status text, or the message that was refused). True when it completed.
bool SendTransfer(CliSession& session, std::vector<bus::I2cMessage>& messages);

/// The one line for a transfer that did not complete, naming the message and its address;
/// empty when it did. A failed bus check says nothing here: its status text is reported.
std::string TransferFailure(const bus::TransferResult& result,
                            const std::vector<bus::I2cMessage>& messages);

} // namespace kestrin::cli
