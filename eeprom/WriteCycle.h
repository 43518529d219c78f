#pragma once
// The wait for an EEPROM's write cycle: the chip acknowledges nothing while it stores what it
// was sent, so the first acknowledge of its address says the bytes are in, and no fixed wait
// is needed. Byte-by-byte writes and page writes both wait with it.

#include "bus/TPI2C.h"
#include "platform/Services.h"

#include <cstdint>

namespace kestrin::eeprom {

/// How long a write may keep the chip from answering before it counts as unfinished.
inline constexpr std::uint32_t kWriteCycleTimeoutMs = 500;

/// Probes `deviceAdr` until it acknowledges or the tick count is past now + timeoutMs. Does not
/// pump window messages. Returns whether it acknowledged.
bool PollAcknowledge(bus::TPI2C& i2c, platform::TickCounter& ticks, std::uint8_t deviceAdr,
                     std::uint32_t timeoutMs = kWriteCycleTimeoutMs);

} // namespace kestrin::eeprom
