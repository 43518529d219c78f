/*
 * Answers the ioctl, read and write calls made on an i2c-dev node. Each call is checked and
 * translated into bus messages, which go through Transfer with its retries; the outcome becomes a
 * result or an errno, and data read is copied back to the program only on success. The slave
 * address and PEC switch belong to the open file, while retries and timeout sit in settings_ and
 * so hold for every file served by the same object.
 */
#include "i2cdev/DeviceRequests.h"

#include "i2cdev/SmbusEmulation.h"

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

namespace kestrin::i2cdev {

// A missing address acknowledge keeps a number of its own, so that a program can tell an absent
// device from one that refused data, which shares EIO with a bus fault.
int ErrorNumber(BusOutcome outcome) {
    switch (outcome) {
    case BusOutcome::Done:
        return 0;
    case BusOutcome::AddressNotAcknowledged:
        return ENXIO;
    case BusOutcome::DataNotAcknowledged:
        return EIO;
    case BusOutcome::ClockHeld:
        return ETIMEDOUT;
    case BusOutcome::BadCount:
        return EPROTO;
    case BusOutcome::BusFault:
        return EIO;
    }
    return EIO;
}

unsigned long AdapterFunctionality() {
    // The kernel's EMUL set leaves out the block reads whose length the device supplies, so they
    // are added by hand. Ten-bit addressing is not offered, in line with the I2C_TENBIT case
    // below.
    return I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL | I2C_FUNC_SMBUS_READ_BLOCK_DATA |
           I2C_FUNC_SMBUS_BLOCK_PROC_CALL;
}

namespace {

constexpr Reply Failure(int error) {
    return {-1, error};
}

Reply FromBus(BusReply reply, long success) {
    if (reply.outcome == BusOutcome::Done) return {success, 0};
    return Failure(ErrorNumber(reply.outcome));
}

// Copies instead of casting, because the bytes need not be aligned for T. A block too short for
// the value yields zeros, so callers do not read past its end.
template <typename T> T Load(std::span<const std::uint8_t> bytes, std::size_t offset = 0) {
    T value{};
    if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

/// The argument's own value, as the kernel takes it for the settings and I2C_SLAVE.
unsigned long Value(ClientBlock& argument) {
    return Load<unsigned long>(argument.Bytes());
}

/// Flags a message may carry: the direction, the counted read, and the one the kernel keeps
/// to itself and drops.
constexpr std::uint16_t kKnownFlags = I2C_M_RD | I2C_M_RECV_LEN | I2C_M_DMA_SAFE;

} // namespace

Reply DeviceRequests::Ioctl(OpenFile& file, unsigned long request, ClientBlock& argument) {
    // Only the settings use this number. For I2C_FUNCS, I2C_RDWR and I2C_SMBUS the same bytes are
    // a pointer, which is reached with Follow at offset 0.
    const unsigned long value = Value(argument);
    switch (request) {
    case I2C_SLAVE:
    case I2C_SLAVE_FORCE:
        // No kernel driver holds an address here, so the forced form is the same.
        if (value > 0x7F) return Failure(EINVAL);
        file.address = static_cast<std::uint16_t>(value);
        return {};
    case I2C_TENBIT:
        // Switching ten-bit mode off is accepted, as it is never on.
        if (value != 0) return Failure(EINVAL);
        return {};
    case I2C_PEC:
        file.pec = value != 0;
        return {};
    case I2C_RETRIES:
        // A negative number from the program arrives as a huge unsigned one and is refused here as
        // well.
        if (value > INT_MAX) return Failure(EINVAL);
        settings_.retries = static_cast<std::int32_t>(value);
        return {};
    case I2C_TIMEOUT:
        // In units of 10 ms; even 0 leaves a stretched clock a moment before it times out.
        if (value > INT_MAX) return Failure(EINVAL);
        // A value of 3 becomes 30 ms. From INT_MAX / 10 upwards the result is pinned to INT_MAX,
        // because the multiplication by 10 could overflow an int.
        settings_.timeoutMs = value >= INT_MAX / 10
                                  ? INT_MAX
                                  : std::max<std::int32_t>(1, static_cast<int>(value) * 10);
        return {};
    case I2C_FUNCS: {
        ClientBlock* out = argument.Follow(0, sizeof(unsigned long));
        if (out == nullptr) return Failure(EFAULT);
        const unsigned long functionality = AdapterFunctionality();
        std::memcpy(out->Bytes().data(), &functionality, sizeof functionality);
        return {};
    }
    case I2C_RDWR:
        return ReadWrite(argument);
    case I2C_SMBUS:
        return Smbus(file, argument);
    default:
        return Failure(ENOTTY);
    }
}

Reply DeviceRequests::Read(const OpenFile& file, std::span<std::uint8_t> buffer) {
    // A longer request is shortened, not refused; the result then tells the program the smaller
    // count.
    if (buffer.size() > kMaxMessageLength) buffer = buffer.first(kMaxMessageLength);
    // Nothing to read: an address with the read bit and at once a stop would leave a device
    // that acknowledged it driving SDA.
    if (buffer.empty()) return {0, 0};
    std::vector<bus::I2cMessage> message{{bus::MessageDirection::Read,
                                          static_cast<std::uint8_t>(file.address),
                                          std::vector<std::uint8_t>(buffer.size(), 0)}};
    const BusReply reply = Transfer(message);
    // After a failure the program's buffer is left as it was.
    if (reply.outcome == BusOutcome::Done)
        std::copy(message[0].data.begin(), message[0].data.end(), buffer.begin());
    return FromBus(reply, static_cast<long>(buffer.size()));
}

Reply DeviceRequests::Write(const OpenFile& file, std::span<const std::uint8_t> bytes) {
    // Shortened like a read. An empty write is not held back: it goes to the bus as a message
    // without data.
    if (bytes.size() > kMaxMessageLength) bytes = bytes.first(kMaxMessageLength);
    std::vector<bus::I2cMessage> message{{bus::MessageDirection::Write,
                                          static_cast<std::uint8_t>(file.address),
                                          std::vector<std::uint8_t>(bytes.begin(), bytes.end())}};
    return FromBus(Transfer(message), static_cast<long>(bytes.size()));
}

Reply DeviceRequests::ReadWrite(ClientBlock& argument) {
    ClientBlock* request = argument.Follow(0, sizeof(i2c_rdwr_ioctl_data));
    if (request == nullptr) return Failure(EFAULT);
    const auto count = Load<std::uint32_t>(request->Bytes(), offsetof(i2c_rdwr_ioctl_data, nmsgs));
    // Checked before the count is used, so it also bounds the size of the table and of the vectors
    // below.
    if (count == 0 || count > I2C_RDWR_IOCTL_MAX_MSGS) return Failure(EINVAL);
    ClientBlock* table =
        request->Follow(offsetof(i2c_rdwr_ioctl_data, msgs), count * sizeof(i2c_msg));
    if (table == nullptr) return Failure(EFAULT);

    // Every message is checked and its buffer reached before the first byte goes out.
    std::vector<bus::I2cMessage> messages(count);
    // Runs parallel to `messages`; an entry stays null for an empty write.
    std::vector<ClientBlock*> buffers(count, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        const auto header = Load<i2c_msg>(table->Bytes(), i * sizeof(i2c_msg));
        const bool read = (header.flags & I2C_M_RD) != 0;
        const bool counted = (header.flags & I2C_M_RECV_LEN) != 0;
        // A counted message must be a read, and an empty read is refused for the reason given in
        // Read. I2C_M_DMA_SAFE passes the flag test but changes nothing here.
        if ((header.flags & ~kKnownFlags) != 0 || header.addr > 0x7F ||
            header.len > kMaxMessageLength || (counted && !read) || (read && header.len == 0))
            return Failure(EINVAL);
        bus::I2cMessage& message = messages[i];
        message.direction = read ? bus::MessageDirection::Read : bus::MessageDirection::Write;
        message.address = static_cast<std::uint8_t>(header.addr);
        // An empty write has no buffer to reach (its pointer may well be null).
        if (header.len == 0) continue;
        buffers[i] = table->Follow(i * sizeof(i2c_msg) + offsetof(i2c_msg, buf), header.len);
        if (buffers[i] == nullptr) return Failure(EFAULT);
        const std::span<std::uint8_t> buffer = buffers[i]->Bytes();
        if (counted) {
            // buf[0] says how many bytes follow the counted ones (1: the count byte alone,
            // 2: and a PEC); the buffer must hold them and the largest block.
            const std::uint8_t extra = buffer[0];
            // With the block maximum of 32, an extra of 1 needs a buffer of at least 33 bytes, and
            // 2 needs 34.
            if (extra < 1 || header.len < extra + I2C_SMBUS_BLOCK_MAX) return Failure(EINVAL);
            // Sized for the extra bytes only, as the block's length is not known before the
            // transfer; the copy at the end goes by the size the data has then.
            message.data.assign(extra, 0);
            message.countedLength = true;
        } else if (read) {
            message.data.assign(header.len, 0);
        } else {
            // A write's bytes are copied now, so the transfer does not depend on the program's
            // buffer.
            message.data.assign(buffer.begin(), buffer.end());
        }
    }
    const BusReply reply = Transfer(messages);
    // When any message fails, nothing is copied back, not even from reads that came before it.
    if (reply.outcome != BusOutcome::Done) return FromBus(reply, 0);
    for (std::size_t i = 0; i < count; ++i) {
        if (messages[i].direction != bus::MessageDirection::Read || buffers[i] == nullptr) continue;
        const std::span<std::uint8_t> buffer = buffers[i]->Bytes();
        // The smaller size wins: a counted read may bring fewer bytes than the buffer holds, and
        // more must not run past its end.
        const std::size_t n = std::min(buffer.size(), messages[i].data.size());
        std::copy_n(messages[i].data.begin(), n, buffer.begin());
    }
    // Success is reported as the number of messages, not of bytes.
    return {static_cast<long>(count), 0};
}

Reply DeviceRequests::Smbus(const OpenFile& file, ClientBlock& argument) {
    ClientBlock* request = argument.Follow(0, sizeof(i2c_smbus_ioctl_data));
    if (request == nullptr) return Failure(EFAULT);
    const auto header = Load<i2c_smbus_ioctl_data>(request->Bytes());
    const std::uint32_t size = header.size;
    const bool read = header.read_write == I2C_SMBUS_READ;
    if (header.read_write != I2C_SMBUS_READ && header.read_write != I2C_SMBUS_WRITE)
        return Failure(EINVAL);

    // The block sizes keep this default, the whole union; the shorter ones are cut down so that no
    // more of the program's memory is touched than the request covers.
    std::size_t dataSize = sizeof(i2c_smbus_data);
    switch (size) {
    case I2C_SMBUS_QUICK:
        dataSize = 0;
        break;
    case I2C_SMBUS_BYTE:
        // A byte write carries its byte in the command field and needs no data block.
        dataSize = read ? sizeof(std::uint8_t) : 0;
        break;
    case I2C_SMBUS_BYTE_DATA:
        dataSize = sizeof(std::uint8_t);
        break;
    case I2C_SMBUS_WORD_DATA:
    case I2C_SMBUS_PROC_CALL:
        dataSize = sizeof(std::uint16_t);
        break;
    case I2C_SMBUS_BLOCK_DATA:
    case I2C_SMBUS_BLOCK_PROC_CALL:
    case I2C_SMBUS_I2C_BLOCK_BROKEN:
    case I2C_SMBUS_I2C_BLOCK_DATA:
        break;
    default:
        return Failure(EINVAL);
    }

    i2c_smbus_data data{};
    ClientBlock* user = nullptr;
    if (dataSize > 0) {
        // Quick commands and byte writes do not get here, so their pointer may be null.
        if (header.data == nullptr) return Failure(EINVAL);
        user = request->Follow(offsetof(i2c_smbus_ioctl_data, data), dataSize);
        if (user == nullptr) return Failure(EFAULT);
        // What is sent, and the length asked of an I2C block read, come from the program.
        const bool takesData = !read || size == I2C_SMBUS_PROC_CALL ||
                               size == I2C_SMBUS_BLOCK_PROC_CALL ||
                               size == I2C_SMBUS_I2C_BLOCK_DATA;
        // Any other read starts from zeros, and what the program's buffer held does not reach the
        // plan.
        if (takesData) std::memcpy(&data, user->Bytes().data(), dataSize);
    }

    // PlanSmbus turns the request into ordinary messages; after the transfer FinishSmbus takes the
    // same plan and fills `data` from it. The plan therefore has to outlive the transfer.
    std::optional<SmbusPlan> plan =
        PlanSmbus(static_cast<std::uint8_t>(file.address), header.read_write, header.command, size,
                  data, file.pec);
    if (!plan) return Failure(EINVAL);
    const BusReply reply = Transfer(plan->messages);
    if (reply.outcome != BusOutcome::Done) return FromBus(reply, 0);
    if (!FinishSmbus(*plan, data)) return Failure(EBADMSG);
    // Only dataSize bytes go back: a word read changes two bytes of the program's memory, not the
    // whole union.
    if (plan->reads && user != nullptr) std::memcpy(user->Bytes().data(), &data, dataSize);
    return {};
}

// Sends the messages once and then up to settings_.retries times more, so 2 retries make at most
// three attempts.
BusReply DeviceRequests::Transfer(std::span<bus::I2cMessage> messages) {
    BusReply reply = bus_.Transfer(messages, settings_.timeoutMs);
    for (std::int32_t attempt = 0; attempt < settings_.retries; ++attempt) {
        // Repeats only when the first message's address went unanswered, as no data has moved by
        // then. Once an earlier message has gone through, a repeat could carry out a write twice.
        if (reply.outcome != BusOutcome::AddressNotAcknowledged || reply.message != 0) break;
        reply = bus_.Transfer(messages, settings_.timeoutMs);
    }
    return reply;
}

} // namespace kestrin::i2cdev
