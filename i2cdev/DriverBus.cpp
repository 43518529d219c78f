/*
 * Runs a list of messages on the driver under the caller's clock limit, then translates the
 * driver's outcome into a BusReply that keeps the index of the failing message, except for bus
 * faults, which report 0.
 */
#include "i2cdev/DriverBus.h"

namespace kestrin::i2cdev {

BusReply DriverBus::Transfer(std::span<bus::I2cMessage> messages, std::int32_t clockLimitMs) {
    // The driver's own limit comes back after the transfer, whatever it did.
    const std::int32_t limit = driver_.StretchLimitMs();
    driver_.SetStretchLimitMs(clockLimitMs);
    const bus::TransferResult result = bus::TransferMessages(driver_, messages);
    driver_.SetStretchLimitMs(limit);

    switch (result.outcome) {
    case bus::TransferOutcome::Done:
        return {};
    case bus::TransferOutcome::AddressNotAcknowledged:
        return {BusOutcome::AddressNotAcknowledged, result.message};
    case bus::TransferOutcome::DataNotAcknowledged:
        return {BusOutcome::DataNotAcknowledged, result.message};
    case bus::TransferOutcome::ClockHeld:
        return {BusOutcome::ClockHeld, result.message};
    case bus::TransferOutcome::BadCount:
        return {BusOutcome::BadCount, result.message};
    case bus::TransferOutcome::BusCheckFailed:
        if (!faultReported_ && OnFirstBusFault) OnFirstBusFault();
        // Set even when no callback is installed, so one assigned after the first fault is not
        // called.
        faultReported_ = true;
        return {BusOutcome::BusFault, 0};
    }
    // An outcome matching no case is answered as a bus fault, without calling OnFirstBusFault.
    return {BusOutcome::BusFault, 0};
}

} // namespace kestrin::i2cdev
