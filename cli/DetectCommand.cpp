#include "cli/I2cToolsCommands.h"

#include "cli/I2cToolsNumbers.h"
#include "cli/Interrupt.h"

#include <ostream>

namespace kestrin::cli {

namespace {

bool Answers(bus::TPI2C& driver, std::uint8_t address, ProbeKind kind) {
    if (kind == ProbeKind::Write)
        return driver.ProbeAddress(static_cast<std::uint8_t>(address << 1));
    std::vector<bus::I2cMessage> read{{bus::MessageDirection::Read, address, {0}}};
    return bus::TransferMessages(driver, read).outcome == bus::TransferOutcome::Done;
}

} // namespace

int DetectDevices(CliSession& session, const DetectRange& range, ProbeChoice probe) {
    // A grid of "--" would say that every address was asked and none answered; with the
    // lines held low nothing was asked at all.
    if (!session.Driver().CheckBus()) {
        session.ReportBusState();
        return kExitBusError;
    }
    DetectAnswers answers;
    for (int a = range.first; a <= range.last; ++a) {
        if (Interrupted()) {
            session.Err() << "interrupted before address "
                          << FormatHexByte(static_cast<std::uint8_t>(a)) << '\n';
            return kExitInterrupted;
        }
        const auto address = static_cast<std::uint8_t>(a);
        if (Answers(session.Driver(), address, ProbeFor(address, probe))) answers.set(address);
    }
    session.Out() << FormatDetectGrid(range, answers);
    session.ReportBusState();
    if (answers.none() && !session.BusFailed()) {
        session.Err() << "kestrin-cli: no device answered from " << FormatHexByte(range.first)
                      << " to " << FormatHexByte(range.last)
                      << " (check --port, --profile and the adapter)\n";
    }
    return session.BusFailed() ? kExitBusError : kExitOk;
}

} // namespace kestrin::cli
