#include "cli/I2cToolsCommands.h"

#include "cli/I2cToolsNumbers.h"
#include "cli/TransferArguments.h"

#include <ostream>

namespace kestrin::cli {

using bus::TransferOutcome;

std::string TransferFailure(const bus::TransferResult& result,
                            const std::vector<bus::I2cMessage>& messages) {
    // A held clock has been reported by the driver's stretch-limit handler as it happened;
    // saying that a byte was not acknowledged as well would blame the device for a refusal.
    if (result.outcome == TransferOutcome::Done ||
        result.outcome == TransferOutcome::BusCheckFailed ||
        result.outcome == TransferOutcome::ClockHeld) {
        return {};
    }
    const bus::I2cMessage& message = messages.at(result.message);
    const std::string which =
        "message " + std::to_string(result.message) + " (" + DescribeMessage(message) + "): ";
    if (result.outcome == TransferOutcome::AddressNotAcknowledged) {
        return which + "no device acknowledged address " + FormatHexByte(message.address);
    }
    return which + FormatHexByte(message.address) + " did not acknowledge data byte " +
           std::to_string(result.byte) + " (" + FormatHexByte(message.data.at(result.byte)) + ")";
}

bool SendTransfer(CliSession& session, std::vector<bus::I2cMessage>& messages) {
    const bus::TransferResult result = bus::TransferMessages(session.Driver(), messages);
    session.ReportBusState();
    if (result.outcome == TransferOutcome::Done) return true;
    const std::string failure = TransferFailure(result, messages);
    if (!failure.empty()) session.Err() << "Error: " << failure << '\n';
    return false;
}

int TransferMessagesCommand(CliSession& session, std::vector<bus::I2cMessage>& messages,
                            bool verbose) {
    if (!SendTransfer(session, messages)) return kExitBusError;
    session.Out() << (verbose ? FormatAllMessages(messages) : FormatReadMessages(messages));
    return kExitOk;
}

} // namespace kestrin::cli
