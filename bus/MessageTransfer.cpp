#include "bus/MessageTransfer.h"

namespace kestrin::bus {

std::uint8_t AddressByte(const I2cMessage& message) {
    const auto read = message.direction == MessageDirection::Read ? 1 : 0;
    return static_cast<std::uint8_t>(((message.address & 0x7F) << 1) | read);
}

namespace {

/// Runs the messages between the first start and the stop; the caller sends the stop.
TransferResult SendMessages(TPI2C& driver, std::span<I2cMessage> messages) {
    for (std::size_t m = 0; m < messages.size(); ++m) {
        I2cMessage& message = messages[m];
        driver.StartCondition(); // after the first message this is the repeated start
        if (!driver.SendByte(AddressByte(message))) {
            return {TransferOutcome::AddressNotAcknowledged, m, 0};
        }
        if (message.direction == MessageDirection::Write) {
            for (std::size_t i = 0; i < message.data.size(); ++i) {
                if (!driver.SendByte(message.data[i])) {
                    return {TransferOutcome::DataNotAcknowledged, m, i};
                }
            }
        } else {
            for (std::size_t i = 0; i < message.data.size(); ++i)
                message.data[i] = driver.ReceiveByte(i + 1 == message.data.size());
        }
    }
    return {};
}

} // namespace

TransferResult TransferMessages(TPI2C& driver, std::span<I2cMessage> messages) {
    if (!driver.CheckBus() || driver.PortAdr() == 0) return {TransferOutcome::BusCheckFailed};
    if (messages.empty()) return {};
    // One way out of the transfer, so the stop is sent whatever happened on the way.
    const TransferResult result = SendMessages(driver, messages);
    driver.StopCondition();
    return result;
}

} // namespace kestrin::bus
