/*
 * Runs a command against the simulated device node and returns its exit code. Requests arriving
 * through the node wait in the hand-over; its wake descriptor makes the event loop call
 * ServePending on this thread, which passes them down to the driver. The loop ends when the
 * command does.
 */
#include "i2cdev/BridgeRun.h"

#include "i2cdev/ChildCommand.h"
#include "i2cdev/DriverBus.h"
#include "i2cdev/MainThreadBus.h"
#include "i2cdev/UmockdevNode.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace kestrin::i2cdev {

namespace {

/// Closes the hand-over before the node goes, so that a request still waiting on umockdev's
/// thread gets its answer and the thread can be stopped.
struct CloseOnExit {
    MainThreadBus& bus;
    ~CloseOnExit() { bus.Close(); }
};

} // namespace

std::string AdapterName(bool bench, std::uint16_t portAddress) {
    if (bench) return "Kestrin: simulated bench";
    char text[48];
    std::snprintf(text, sizeof text, "Kestrin: parallel port at 0x%X", portAddress);
    return text;
}

int RunBridged(bus::TPI2C& driver, const BridgeOptions& options,
               const std::vector<std::string>& command, std::function<void()> onBusFault) {
    // Each object refers to earlier ones, so the order of these declarations matters. Locals are
    // destroyed in reverse: the command first, then `closing` shuts the hand-over, and only then
    // does the node go.
    DriverBus driverBus(driver);
    driverBus.OnFirstBusFault = std::move(onBusFault);
    MainThreadBus handover(driverBus);
    DeviceRequests requests(handover, options.settings);
    UmockdevNode node(options.busNumber, options.adapterName, requests);
    const CloseOnExit closing{handover};
    ChildCommand child(command);

    QEventLoop loop;
    QSocketNotifier wake(handover.WakeFd(), QSocketNotifier::Read);
    QObject::connect(&wake, &QSocketNotifier::activated, [&] { handover.ServePending(); });
    std::unique_ptr<QSocketNotifier> ended;
    QTimer poll;
    if (child.ExitFd() >= 0) {
        ended = std::make_unique<QSocketNotifier>(child.ExitFd(), QSocketNotifier::Read);
        QObject::connect(ended.get(), &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    } else {
        // Without a process descriptor the command's end is looked for every 20 ms.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (child.Ended()) loop.quit();
        });
        poll.start(20);
    }
    // quit() has no effect on a loop that is not running yet, so a command that is already over
    // must not enter it.
    if (!child.Ended()) loop.exec();
    return child.Wait();
}

} // namespace kestrin::i2cdev
