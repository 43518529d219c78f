#pragma once
// Several I2C messages sent as one transfer: a start, each message's address and bytes, a
// repeated start between messages, and one stop at the end, so that a device keeps its state
// (a register pointer, say) from one message to the next.

#include "bus/TPI2C.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrin::bus {

enum class MessageDirection : std::uint8_t { Write, Read };

struct I2cMessage {
    MessageDirection direction = MessageDirection::Write;
    /// The 7-bit address, 0x00 to 0x7F.
    std::uint8_t address = 0;
    /// Write: the bytes to send. Read: as many bytes as are to be read; filled by the transfer.
    std::vector<std::uint8_t> data;
    /// Read only: the first byte received is the count of the bytes that follow it, as in an
    /// SMBus block read. `data` starts with the count byte and any bytes the device sends
    /// after the counted ones (a PEC); the transfer grows it by the count it receives.
    bool countedLength = false;

    bool operator==(const I2cMessage&) const = default;
};

/// The largest count a counted read accepts, as SMBus blocks hold at most 32 bytes.
inline constexpr std::uint8_t kMaxCountedLength = 32;

enum class TransferOutcome : std::uint8_t {
    Done,
    /// The lines did not read high when released (or there is no port); nothing was sent.
    BusCheckFailed,
    /// Nobody acknowledged the address of `message`.
    AddressNotAcknowledged,
    /// The device refused byte `byte` of write message `message`.
    DataNotAcknowledged,
    /// SCL stayed low past the driver's stretch limit in the address of `message`
    /// (`atAddress`), in its byte `byte`, or in the closing stop (`byte` is then one past the
    /// last message's last byte): nobody refused anything, the transfer timed out.
    ClockHeld,
    /// A counted read received a count of 0 or above kMaxCountedLength; it was answered with
    /// no acknowledge and the transfer ended there.
    BadCount,
};

struct TransferResult {
    TransferOutcome outcome = TransferOutcome::Done;
    std::size_t message = 0; ///< the message that failed
    std::size_t byte = 0;    ///< DataNotAcknowledged, ClockHeld: the byte of that message
    /// AddressNotAcknowledged, ClockHeld: it happened in the address byte, before any data.
    bool atAddress = false;

    bool operator==(const TransferResult&) const = default;
};

/// The address byte on the wire: the 7-bit address shifted up, with the read bit.
std::uint8_t AddressByte(const I2cMessage& message);

/// Sends the messages as one transfer. A byte that is not acknowledged ends the transfer at
/// once with a stop, as a master must not talk on to a device that refused it; so does a clock
/// held past the driver's stretch limit, which the result tells apart from a refusal. The last
/// byte of every read message is answered with no acknowledge, so that the device lets go of
/// SDA for the repeated start or the stop. Read data lands in the read messages.
TransferResult TransferMessages(TPI2C& driver, std::span<I2cMessage> messages);

} // namespace kestrin::bus
