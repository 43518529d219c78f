#pragma once
// One run of a command against Kestrin's bus as /dev/i2c-N: the device node served from the
// driver, the command started under umockdev, the event loop run until the command ends.

#include "bus/TPI2C.h"
#include "i2cdev/DeviceRequests.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrin::i2cdev {

struct BridgeOptions {
    int busNumber = 1;
    std::string adapterName; ///< /sys/class/i2c-dev/i2c-N/name
    AdapterSettings settings;
};

/// The adapter's name in sysfs, for the bench or a port at `portAddress`.
std::string AdapterName(bool bench, std::uint16_t portAddress);

/// Runs `command` until it ends and gives its exit code (128 + the signal that ended it). The
/// driver is used only on this thread, inside the event loop that runs meanwhile (so its
/// charge pump keeps ticking). `onBusFault` is called the first time a request finds the bus
/// unusable. Throws std::runtime_error when the device or the command cannot be set up.
int RunBridged(bus::TPI2C& driver, const BridgeOptions& options,
               const std::vector<std::string>& command, std::function<void()> onBusFault);

} // namespace kestrin::i2cdev
