#pragma once
// The requests a program makes of /dev/i2c-N, answered as the kernel's i2c-dev answers them
// for a bit-banging adapter: ioctl (I2C_SLAVE, I2C_FUNCS, I2C_RDWR, I2C_SMBUS and the
// settings), and read() and write() after I2C_SLAVE. Every request is checked before anything
// reaches the bus; a bad one gets its error number and changes nothing.

#include "i2cdev/ClientMemory.h"
#include "i2cdev/MessageBus.h"

#include <cstdint>
#include <span>

namespace kestrin::i2cdev {

/// What a request returns to the program: the result, or -1 with `error` (an errno value).
struct Reply {
    long result = 0;
    int error = 0;

    bool operator==(const Reply&) const = default;
};

/// What each open file of the device keeps: the address that read, write and I2C_SMBUS use,
/// and whether SMBus transactions carry a PEC.
struct OpenFile {
    std::uint16_t address = 0;
    bool pec = false;
};

/// The adapter's own settings, shared by every open file as the kernel shares them.
struct AdapterSettings {
    /// How often an address nobody acknowledged is tried again (the bit-banging default).
    std::int32_t retries = 3;
    /// How long a device may hold SCL low, in ms (the kernel's default of one second).
    std::int32_t timeoutMs = 1000;
};

/// The functionality the adapter announces: plain I2C and every SMBus transaction, PEC
/// included; no 10-bit addresses and none of the protocol-mangling flags.
unsigned long AdapterFunctionality();

/// The largest read() or write(), and the largest message of I2C_RDWR.
inline constexpr std::size_t kMaxMessageLength = 8192;

class DeviceRequests {
  public:
    explicit DeviceRequests(MessageBus& bus, AdapterSettings settings = {})
        : bus_(bus), settings_(settings) {}

    /// ioctl(fd, request, argument): `argument` holds the argument's own value (a number, or
    /// a pointer that Follow(0, ...) resolves).
    Reply Ioctl(OpenFile& file, unsigned long request, ClientBlock& argument);
    /// read(fd, buffer, size): one read message of buffer.size() bytes (at most 8192).
    Reply Read(const OpenFile& file, std::span<std::uint8_t> buffer);
    /// write(fd, bytes, size): one write message (at most 8192 bytes).
    Reply Write(const OpenFile& file, std::span<const std::uint8_t> bytes);

    const AdapterSettings& Settings() const { return settings_; }

  private:
    Reply ReadWrite(ClientBlock& argument);
    Reply Smbus(const OpenFile& file, ClientBlock& argument);
    /// One transfer, tried again while its first address goes unanswered.
    BusReply Transfer(std::span<bus::I2cMessage> messages);

    MessageBus& bus_;
    AdapterSettings settings_;
};

} // namespace kestrin::i2cdev
