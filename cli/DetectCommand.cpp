/*
 * Probes a range of 7-bit addresses one by one and prints the answers as a grid. The parse fills a
 * shared argument block; the handler turns it into a range and a probe choice, then opens the
 * session and scans. Bus failures gather in the session, which decides the exit code after the
 * grid is out.
 */
#include "cli/I2cToolsCommon.h"

#include "cli/Commands.h"
#include "cli/DetectGrid.h"

#include "cli/I2cToolsNumbers.h"
#include "cli/Interrupt.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <ostream>

namespace kestrin::cli {

namespace {

bool Answers(bus::TPI2C& driver, std::uint8_t address, ProbeKind kind) {
    if (kind == ProbeKind::Write)
        return driver.ProbeAddress(static_cast<std::uint8_t>(address << 1));
    // Unlike the write probe, which shifts the address into the upper seven bits (0x50 becomes
    // 0xA0, low bit 0 for write), a message takes it unshifted. An outcome other than Done counts
    // as no answer.
    std::vector<bus::I2cMessage> read{{bus::MessageDirection::Read, address, {0}}};
    return bus::TransferMessages(driver, read).outcome == bus::TransferOutcome::Done;
}

int DetectDevices(CliSession& session, const DetectRange& range, ProbeChoice probe) {
    // A grid of "--" would say that every address was asked and none answered; with the
    // lines held low nothing was asked at all.
    if (!session.Driver().CheckBus()) {
        session.ReportBusState();
        return kExitBusError;
    }
    DetectAnswers answers;
    // Both ends are included: 0x08 to 0x77 makes 112 probes.
    for (int a = range.first; a <= range.last; ++a) {
        // Asked before each probe, so the address named is the first one not probed; the answers
        // so far are dropped without a grid.
        if (Interrupted()) {
            session.Err() << "interrupted before address "
                          << FormatHexByte(static_cast<std::uint8_t>(a)) << '\n';
            return StoppedByInterrupt();
        }
        const auto address = static_cast<std::uint8_t>(a);
        if (Answers(session.Driver(), address, ProbeFor(address, probe))) answers.set(address);
    }
    session.Out() << FormatDetectGrid(range, answers);
    // Has to precede the BusFailed() checks below, because it turns the driver's status text into
    // that flag.
    session.ReportBusState();
    // An empty grid on a working bus gets this hint but still exits with 0.
    if (answers.none() && !session.BusFailed()) {
        session.Err() << "kestrin-cli: no device answered from " << FormatHexByte(range.first)
                      << " to " << FormatHexByte(range.last)
                      << " (check --port, --profile and the adapter)\n";
    }
    return session.BusFailed() ? kExitBusError : kExitOk;
}

struct DetectArguments {
    bool yes = false;
    bool allAddresses = false;
    bool readProbe = false;
    bool writeProbe = false;
    std::optional<std::string> first;
    std::optional<std::string> last;
};

} // namespace

CommandHandler AddDetectCommand(CLI::App& command) {
    // Shared because the parser writes into these fields after this function has returned, and the
    // handler reads them later still.
    auto a = std::make_shared<DetectArguments>();
    AddYesFlag(command, a->yes);
    command.add_flag("-a", a->allAddresses, "probe every address, 0x00 to 0x7f");
    auto* read = command.add_flag("-r", a->readProbe, "probe every address with a read");
    auto* write = command.add_flag("-q", a->writeProbe, "probe every address with a write");
    // Giving both is a parse error, so the order of the tests in the handler doesn't matter.
    read->excludes(write);
    command.add_option("FIRST", a->first, "first address to probe (with LAST)");
    command.add_option("LAST", a->last, "last address to probe");
    command.footer("Examples:\n"
                   "  kestrin-cli detect               the grid, 0x08 to 0x77\n"
                   "  kestrin-cli detect -a -r 0x00 0x7f\n");
    return [a](CommandRun& run) {
        const DetectRange range = ChooseDetectRange(a->first, a->last, a->allAddresses);
        const ProbeChoice probe = a->readProbe    ? ProbeChoice::Read
                                  : a->writeProbe ? ProbeChoice::Write
                                                  : ProbeChoice::Auto;
        return DetectDevices(run.Session(), range, probe);
    };
}

} // namespace kestrin::cli
