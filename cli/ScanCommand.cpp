#include "cli/Commands.h"

#include "console/LineRunner.h"

#include <ostream>

namespace kestrin::cli {

int ScanBus(CliSession& session) {
    console::ScanForDevices(session.Driver(), [&session](std::uint8_t adr) {
        session.Out() << console::DeviceLine(adr) << '\n';
    });
    session.ReportBusState();
    return session.BusFailed() ? kExitBusError : kExitOk;
}

} // namespace kestrin::cli
