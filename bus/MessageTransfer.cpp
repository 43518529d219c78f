#include "bus/MessageTransfer.h"

namespace kestrin::bus {

std::uint8_t AddressByte(const I2cMessage& message) {
    const auto read = message.direction == MessageDirection::Read ? 1 : 0;
    return static_cast<std::uint8_t>(((message.address & 0x7F) << 1) | read);
}

namespace {

/// Why a byte went unacknowledged: a clock held past the stretch limit cancels the transfer,
/// and then no byte is acknowledged, though no device refused one.
TransferOutcome Refused(const TPI2C& driver, TransferOutcome refusal) {
    return driver.ClockHeld() ? TransferOutcome::ClockHeld : refusal;
}

/// Runs the messages between the first start and the stop; the caller sends the stop.
TransferResult SendMessages(TPI2C& driver, std::span<I2cMessage> messages) {
    for (std::size_t m = 0; m < messages.size(); ++m) {
        I2cMessage& message = messages[m];
        driver.StartCondition(); // after the first message this is the repeated start
        if (!driver.SendByte(AddressByte(message))) {
            return {Refused(driver, TransferOutcome::AddressNotAcknowledged), m, 0, true};
        }
        if (message.direction == MessageDirection::Write) {
            for (std::size_t i = 0; i < message.data.size(); ++i) {
                if (!driver.SendByte(message.data[i])) {
                    return {Refused(driver, TransferOutcome::DataNotAcknowledged), m, i};
                }
            }
        } else {
            std::size_t i = 0;
            if (message.countedLength && !message.data.empty()) {
                const std::uint8_t count = driver.ReceiveBits();
                message.data[0] = count;
                if (driver.ClockHeld()) return {TransferOutcome::ClockHeld, m, 0};
                if (count == 0 || count > kMaxCountedLength) {
                    driver.AnswerReceivedByte(true);
                    return {TransferOutcome::BadCount, m, 0};
                }
                message.data.insert(message.data.begin() + 1, count, 0);
                driver.AnswerReceivedByte(message.data.size() == 1);
                if (driver.ClockHeld()) return {TransferOutcome::ClockHeld, m, 0};
                i = 1;
            }
            for (; i < message.data.size(); ++i) {
                message.data[i] = driver.ReceiveByte(i + 1 == message.data.size());
                // A read byte has no answer from the device to fail on, only the clock.
                if (driver.ClockHeld()) return {TransferOutcome::ClockHeld, m, i};
            }
        }
    }
    return {};
}

} // namespace

TransferResult TransferMessages(TPI2C& driver, std::span<I2cMessage> messages) {
    const TPI2C::TransferScope transfer(driver);
    if (!driver.CheckBus() || driver.PortAdr() == 0) return {TransferOutcome::BusCheckFailed};
    if (messages.empty()) return {};
    // One way out of the transfer, so the stop is sent whatever happened on the way.
    TransferResult result = SendMessages(driver, messages);
    driver.StopCondition();
    // Held in the stop: every byte went over, but the stop that ends the transfer did not.
    if (result.outcome == TransferOutcome::Done && driver.ClockHeld()) {
        result = {TransferOutcome::ClockHeld, messages.size() - 1, messages.back().data.size()};
    }
    return result;
}

} // namespace kestrin::bus
