#include "bus/BusRecovery.h"

namespace kestrin::bus {

std::string RecoveryText(const BusRecovery& r) {
    const auto clocks = [](int n) { return std::to_string(n) + (n == 1 ? " clock" : " clocks"); };
    if (r.noPort) return "I2C bus not freed: no port";
    if (r.Freed()) {
        return r.clocks == 0 ? "I2C bus free." : "I2C bus freed after " + clocks(r.clocks) + ".";
    }
    // SCL first: without a clock that can rise, nothing on the bus can be moved on.
    if (!r.sclHigh) return "I2C bus not freed: SCL held low";
    return "I2C bus not freed: SDA still low after " + clocks(r.clocks);
}

} // namespace kestrin::bus
