#pragma once
// `kestrin-cli get` and `set`: one register of a chip, as i2cget and i2cset reach it. A byte
// register is one data byte after the register number; a word register is two, the low byte
// first, as SMBus sends words.

#include "bus/MessageTransfer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::cli {

enum class DataMode : std::uint8_t { Byte, Word };

/// "b" or "w"; nothing given is a byte. Throws std::invalid_argument for anything else.
DataMode ParseDataMode(const std::optional<std::string>& text);

/// The messages of a read: without a register, one byte read straight from the chip (its
/// current register); with one, the register number written and, after a repeated start, a
/// byte or a word read.
std::vector<bus::I2cMessage> GetMessages(std::uint8_t address, std::optional<std::uint8_t> reg,
                                         DataMode mode);

/// The message of a write: the register number, then the byte or the word. Without a value
/// the register number alone (a short write), which sets an EEPROM's pointer, or is the
/// whole write of a chip with a single register.
std::vector<bus::I2cMessage> SetMessages(std::uint8_t address, std::uint8_t reg,
                                         std::optional<std::uint16_t> value, DataMode mode);

/// The largest value of the mode: 0xff or 0xffff.
std::uint32_t MaxValue(DataMode mode);

/// What a completed read gives, as i2cget prints it: "0x12", or "0x3412" for a word whose
/// bytes came 12 then 34.
std::string FormatGetResult(const std::vector<bus::I2cMessage>& messages, DataMode mode);

} // namespace kestrin::cli
