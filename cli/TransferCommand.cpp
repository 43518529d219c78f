/*
 * Runs one I2C transfer from the command line and turns its outcome into output and an exit code.
 * The handler parses the descriptions into messages, and SendTransfer puts them on the bus and
 * reports a failure on the session's error stream. The same message vector goes through every
 * step, so the bytes read are printed from where the transfer left them.
 */
#include "cli/I2cToolsCommon.h"

#include "cli/Commands.h"

#include "cli/I2cToolsNumbers.h"
#include "cli/TransferArguments.h"

#include <CLI/CLI.hpp>

#include <memory>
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
        // Empty means "print nothing more", not success: SendTransfer still returns false for the
        // last two outcomes.
        return {};
    }
    const bus::I2cMessage& message = messages.at(result.message);
    const std::string which =
        "message " + std::to_string(result.message) + " (" + DescribeMessage(message) + "): ";
    if (result.outcome == TransferOutcome::AddressNotAcknowledged) {
        return which + "no device acknowledged address " + FormatHexByte(message.address);
    }
    // Every outcome not handled above ends here, so result.byte must be a 0-based index into this
    // message's data; at() throws otherwise.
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

namespace {

struct TransferCommandArguments {
    bool yes = false;
    bool force = false;
    bool allAddresses = false;
    bool verbose = false;
    std::vector<std::string> descriptions;
};

} // namespace

CommandHandler AddTransferCommand(CLI::App& command) {
    // CLI11 fills these fields during parsing, after this function has returned, so the handler
    // shares their ownership.
    auto a = std::make_shared<TransferCommandArguments>();
    AddYesFlag(command, a->yes);
    AddForceFlag(command, a->force);
    AddAllFlag(command, a->allAddresses);
    command.add_flag("-v", a->verbose, "print every message, writes too");
    command
        .add_option("DESC", a->descriptions,
                    "{r|w}LENGTH[@ADDRESS] per message, a write's data bytes after it; a "
                    "byte may end in = + - or p to fill the rest of its message")
        ->required();
    // In the second example 17 bytes are 0x42 plus 16 counting down, and 0xff - 15 = 0xf0.
    command.footer("Examples:\n"
                   "  kestrin-cli transfer w1@0x50 0x00 r2    set the 24C02's pointer to 0, read 2 "
                   "bytes\n"
                   "  kestrin-cli transfer w17@0x50 0x42 0xff-   write 0xff down to 0xf0 from "
                   "0x42\n");
    return [a](CommandRun& run) {
        // Parsed before Session() is called, so a malformed description throws first.
        std::vector<bus::I2cMessage> messages =
            ParseTransferArguments(a->descriptions, a->allAddresses);
        if (a->verbose) run.Global().verbose = true;
        CliSession& session = run.Session();
        if (!SendTransfer(session, messages)) return int{kExitBusError};
        // Reached only after a complete transfer; a failed one prints no bytes, even from reads
        // before the failure.
        session.Out() << (a->verbose ? FormatAllMessages(messages) : FormatReadMessages(messages));
        return int{kExitOk};
    };
}

} // namespace kestrin::cli
