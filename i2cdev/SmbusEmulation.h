#pragma once
// SMBus transactions made of plain I2C messages, for an adapter that speaks only I2C: each
// transaction's messages, the PEC byte added to what is written and checked on what is read.

#include "bus/MessageTransfer.h"

#include <linux/i2c.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kestrin::i2cdev {

/// The SMBus packet error code: CRC-8 (x^8 + x^2 + x + 1) over `bytes`, continuing from `crc`.
std::uint8_t PacketErrorCode(std::uint8_t crc, std::span<const std::uint8_t> bytes);

/// One transaction as messages, and what to check when they come back.
struct SmbusPlan {
    std::vector<bus::I2cMessage> messages;
    int size = 0;          ///< the transaction kind (I2C_SMBUS_*), after I2C_SMBUS_I2C_BLOCK_BROKEN
    bool reads = false;    ///< the data union is filled from the last message
    bool checkPec = false; ///< the last message ends in a PEC byte to check
};

/// The messages for transaction `size` to `address`; std::nullopt for a kind, direction or
/// block length that does not exist (EINVAL). `data` is read for what is sent (and for the
/// length of an I2C block read).
std::optional<SmbusPlan> PlanSmbus(std::uint8_t address, std::uint8_t readWrite,
                                   std::uint8_t command, std::uint32_t size,
                                   const i2c_smbus_data& data, bool pec);

/// After the transfer: false when the PEC byte does not match (EBADMSG); else true and, for a
/// read, the answer in `data` (a byte, a word, or a block with its length in block[0]).
bool FinishSmbus(const SmbusPlan& plan, i2c_smbus_data& data);

} // namespace kestrin::i2cdev
