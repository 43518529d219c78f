#include "i2cdev/SmbusEmulation.h"

namespace kestrin::i2cdev {

std::uint8_t PacketErrorCode(std::uint8_t crc, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

namespace {

using bus::I2cMessage;
using bus::MessageDirection;

I2cMessage Write(std::uint8_t address, std::vector<std::uint8_t> bytes) {
    return {MessageDirection::Write, address, std::move(bytes)};
}

I2cMessage Read(std::uint8_t address, std::size_t count, bool counted = false) {
    return {MessageDirection::Read, address, std::vector<std::uint8_t>(count, 0), counted};
}

/// The command byte, then block[0] as the count and that many bytes of the block.
std::vector<std::uint8_t> CountedBlock(std::uint8_t command, const i2c_smbus_data& data) {
    std::vector<std::uint8_t> bytes{command};
    bytes.insert(bytes.end(), data.block, data.block + 1 + data.block[0]);
    return bytes;
}

/// Every byte of the transfer as the PEC covers it: each message's address byte and data,
/// without the PEC byte itself at the end of the last message when `withoutLast`.
std::uint8_t TransferPec(std::span<const I2cMessage> messages, bool withoutLast) {
    std::uint8_t crc = 0;
    for (std::size_t m = 0; m < messages.size(); ++m) {
        const std::uint8_t address = bus::AddressByte(messages[m]);
        crc = PacketErrorCode(crc, std::span(&address, 1));
        std::span<const std::uint8_t> data = messages[m].data;
        if (withoutLast && m + 1 == messages.size() && !data.empty())
            data = data.first(data.size() - 1);
        crc = PacketErrorCode(crc, data);
    }
    return crc;
}

} // namespace

std::optional<SmbusPlan> PlanSmbus(std::uint8_t address, std::uint8_t readWrite,
                                   std::uint8_t command, std::uint32_t size,
                                   const i2c_smbus_data& data, bool pec) {
    if (readWrite != I2C_SMBUS_READ && readWrite != I2C_SMBUS_WRITE) return std::nullopt;
    const bool read = readWrite == I2C_SMBUS_READ;
    SmbusPlan plan;
    plan.size = static_cast<int>(size);
    plan.reads = read;
    auto& m = plan.messages;
    switch (size) {
    case I2C_SMBUS_QUICK:
        // The read bit alone is the message. A read that stopped right after the address
        // would meet a device already driving its first bit, so one byte is taken and left
        // unacknowledged: the device lets go of SDA and the stop is clean.
        m = {read ? Read(address, 1) : Write(address, {})};
        plan.reads = false;
        break;
    case I2C_SMBUS_BYTE:
        m = {read ? Read(address, 1) : Write(address, {command})};
        break;
    case I2C_SMBUS_BYTE_DATA:
        if (read)
            m = {Write(address, {command}), Read(address, 1)};
        else
            m = {Write(address, {command, data.byte})};
        break;
    case I2C_SMBUS_WORD_DATA:
    case I2C_SMBUS_PROC_CALL: {
        const auto low = static_cast<std::uint8_t>(data.word & 0xFF);
        const auto high = static_cast<std::uint8_t>(data.word >> 8);
        if (size == I2C_SMBUS_PROC_CALL) {
            m = {Write(address, {command, low, high}), Read(address, 2)};
            plan.reads = true;
        } else if (read) {
            m = {Write(address, {command}), Read(address, 2)};
        } else {
            m = {Write(address, {command, low, high})};
        }
        break;
    }
    case I2C_SMBUS_BLOCK_DATA:
    case I2C_SMBUS_BLOCK_PROC_CALL:
        if (size == I2C_SMBUS_BLOCK_PROC_CALL || !read) {
            if (data.block[0] > I2C_SMBUS_BLOCK_MAX) return std::nullopt;
            m = {Write(address, CountedBlock(command, data))};
        } else {
            m = {Write(address, {command})};
        }
        if (size == I2C_SMBUS_BLOCK_PROC_CALL) {
            plan.reads = true;
            m.push_back(Read(address, 1, true));
        } else if (read) {
            m.push_back(Read(address, 1, true));
        }
        break;
    case I2C_SMBUS_I2C_BLOCK_BROKEN:
    case I2C_SMBUS_I2C_BLOCK_DATA: {
        plan.size = I2C_SMBUS_I2C_BLOCK_DATA;
        // The old form of the I2C block read always reads a whole block.
        const std::uint8_t count =
            size == I2C_SMBUS_I2C_BLOCK_BROKEN && read ? I2C_SMBUS_BLOCK_MAX : data.block[0];
        if (count > I2C_SMBUS_BLOCK_MAX || (read && count == 0)) return std::nullopt;
        if (read) {
            m = {Write(address, {command}), Read(address, count)};
        } else {
            std::vector<std::uint8_t> bytes{command};
            bytes.insert(bytes.end(), data.block + 1, data.block + 1 + count);
            m = {Write(address, std::move(bytes))};
        }
        break;
    }
    default:
        return std::nullopt;
    }
    // Neither the quick command nor the I2C block transfers carry a PEC.
    if (pec && plan.size != I2C_SMBUS_QUICK && plan.size != I2C_SMBUS_I2C_BLOCK_DATA) {
        bus::I2cMessage& last = m.back();
        if (last.direction == MessageDirection::Write) {
            last.data.push_back(TransferPec(m, false));
        } else {
            last.data.push_back(0);
            plan.checkPec = true;
        }
    }
    return plan;
}

bool FinishSmbus(const SmbusPlan& plan, i2c_smbus_data& data) {
    const std::vector<std::uint8_t>& answer = plan.messages.back().data;
    if (plan.checkPec && TransferPec(plan.messages, true) != answer.back()) return false;
    if (!plan.reads) return true;
    switch (plan.size) {
    case I2C_SMBUS_BYTE:
    case I2C_SMBUS_BYTE_DATA:
        data.byte = answer[0];
        break;
    case I2C_SMBUS_WORD_DATA:
    case I2C_SMBUS_PROC_CALL:
        data.word = static_cast<std::uint16_t>(answer[0] | (answer[1] << 8));
        break;
    case I2C_SMBUS_BLOCK_DATA:
    case I2C_SMBUS_BLOCK_PROC_CALL:
        // The transfer accepted the count only if it fits the block.
        std::copy(answer.begin(), answer.begin() + 1 + answer[0], data.block);
        break;
    case I2C_SMBUS_I2C_BLOCK_DATA:
        data.block[0] = static_cast<std::uint8_t>(answer.size());
        std::copy(answer.begin(), answer.end(), data.block + 1);
        break;
    default:
        break;
    }
    return true;
}

} // namespace kestrin::i2cdev
