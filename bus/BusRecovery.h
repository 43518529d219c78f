#pragma once
// What freeing a stuck bus came to, and how both programs say it.

#include <string>

namespace kestrin::bus {

/// A device stopped in the middle of a read drives the rest of its byte and then waits for the
/// acknowledge clock: nine clocks at most move it on to where it lets go of SDA.
inline constexpr int kRecoveryClocks = 9;

/// The outcome of TPI2C::RecoverBus.
struct BusRecovery {
    bool noPort = false; ///< PortAdr was 0: nothing was touched
    int clocks = 0;      ///< SCL pulses given before SDA read high (or all nine)
    bool sdaHigh = false;
    bool sclHigh = false; ///< after the stop; false also when SCL was held low from the start

    bool Freed() const { return !noPort && sdaHigh && sclHigh; }
};

/// "I2C bus free.", "I2C bus freed after 3 clocks." or "I2C bus not freed: ..." with the reason.
std::string RecoveryText(const BusRecovery& recovery);

} // namespace kestrin::bus
