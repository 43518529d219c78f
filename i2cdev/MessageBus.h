#pragma once
// What the i2c-dev requests need from a bus: a list of messages sent as one transfer, with
// repeated starts between them and one stop, and how it ended. The requests are decoded and
// answered over this interface alone, so that a test can stand in for the bus.

#include "bus/MessageTransfer.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrin::i2cdev {

enum class BusOutcome : std::uint8_t {
    Done,
    AddressNotAcknowledged, ///< nobody answered the address of a message
    DataNotAcknowledged,    ///< the device refused a byte written to it
    ClockHeld,              ///< a device held SCL low past the adapter's timeout
    BadCount,               ///< a counted read received a count of 0 or above 32
    BusFault,               ///< the lines did not read high, or there is no port
};

struct BusReply {
    BusOutcome outcome = BusOutcome::Done;
    std::size_t message = 0; ///< the message where it ended, when it did not complete

    bool operator==(const BusReply&) const = default;
};

class MessageBus {
  public:
    virtual ~MessageBus() = default;
    /// Sends `messages` as one transfer; read data lands in the read messages. `clockLimitMs`
    /// bounds how long a device may hold SCL low.
    virtual BusReply Transfer(std::span<bus::I2cMessage> messages, std::int32_t clockLimitMs) = 0;
};

/// The error number the kernel's i2c-dev gives for an outcome; 0 for Done.
int ErrorNumber(BusOutcome outcome);

} // namespace kestrin::i2cdev
