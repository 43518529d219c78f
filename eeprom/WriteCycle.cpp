#include "eeprom/WriteCycle.h"

namespace kestrin::eeprom {

bool PollAcknowledge(bus::TPI2C& i2c, platform::TickCounter& ticks, std::uint8_t deviceAdr,
                     std::uint32_t timeoutMs) {
    const std::uint32_t deadline = ticks.NowMs() + timeoutMs;
    for (;;) {
        if (i2c.ProbeAddress(deviceAdr)) return true;
        // Signed difference, so the comparison holds across the counter's wrap.
        if (static_cast<std::int32_t>(ticks.NowMs() - deadline) > 0) return false;
    }
}

} // namespace kestrin::eeprom
