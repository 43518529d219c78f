#include "cli/Commands.h"

#include "platform/Conversion.h"

#include <ostream>

namespace kestrin::cli {

int ScanBus(CliSession& session) {
    // Every even address is the write form of one 7-bit address, 0x00 included.
    for (int adr = 0x00; adr <= 0xFE; adr += 2) {
        if (session.Driver().ProbeAddress(static_cast<std::uint8_t>(adr))) {
            session.Out() << "Dev: " << platform::IntToHex(static_cast<std::uint32_t>(adr), 2)
                          << '\n';
        }
    }
    session.ReportBusState();
    return session.BusFailed() ? kExitBusError : kExitOk;
}

} // namespace kestrin::cli
