#pragma once
// The messages of `kestrin-cli transfer`, written as i2ctransfer writes them: a description
// {r|w}LENGTH[@ADDRESS] per message, and after a write description its data bytes.

#include "bus/MessageTransfer.h"

#include <span>
#include <string>
#include <vector>

namespace kestrin::cli {

/// The longest message a description may give, as i2ctransfer reads lengths.
inline constexpr std::size_t kMaxMessageLength = 0xFFFF;

/// Turns the arguments into messages (read messages sized, their bytes zero). An address
/// may be left out after the first message and is then the one before. A data byte may end
/// in a suffix that fills the rest of its message: '=' the same value, '+' counting up, '-'
/// counting down, 'p' a pseudo-random sequence seeded by the value. Throws
/// std::invalid_argument naming the argument and what is wrong with it.
std::vector<bus::I2cMessage> ParseTransferArguments(std::span<const std::string> arguments,
                                                    bool allowAllAddresses);

/// The description of a message as the user would write it: "w1@0x50", "r8@0x50".
std::string DescribeMessage(const bus::I2cMessage& message);

/// One line per read message with data: "0x12 0x34".
std::string FormatReadMessages(std::span<const bus::I2cMessage> messages);

/// One line per message, writes included:
/// "msg 0: addr 0x50, write, len 1, buf 0x64".
std::string FormatAllMessages(std::span<const bus::I2cMessage> messages);

/// The next byte of the 'p' suffix's sequence: 0x00 is followed by 0x50, 0xb0, ...
std::uint8_t NextPseudoRandomByte(std::uint8_t value);

} // namespace kestrin::cli
