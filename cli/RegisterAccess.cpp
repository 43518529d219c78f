/*
 * Builds the bus messages for reading or writing one register and formats what a read brought
 * back. The DataMode from ParseDataMode() must be the same for building and formatting, as it
 * decides how many data bytes there are.
 */
#include "cli/RegisterAccess.h"

#include "cli/I2cToolsNumbers.h"
#include "platform/Conversion.h"

#include <stdexcept>

namespace kestrin::cli {

using bus::I2cMessage;
using bus::MessageDirection;

DataMode ParseDataMode(const std::optional<std::string>& text) {
    if (!text || *text == "b") return DataMode::Byte;
    if (*text == "w") return DataMode::Word;
    throw std::invalid_argument("mode '" + platform::PrintableText(*text) +
                                "' is not one of b (byte) and w (16-bit word)");
}

std::uint32_t MaxValue(DataMode mode) {
    return mode == DataMode::Word ? 0xFFFF : 0xFF;
}

namespace {

std::size_t Width(DataMode mode) {
    return mode == DataMode::Word ? 2 : 1;
}

} // namespace

std::vector<I2cMessage> GetMessages(std::uint8_t address, std::optional<std::uint8_t> reg,
                                    DataMode mode) {
    std::vector<I2cMessage> messages;
    if (reg) messages.push_back({MessageDirection::Write, address, {*reg}});
    // Comes last, with room for 1 or 2 bytes; FormatGetResult() relies on that place.
    messages.push_back({MessageDirection::Read, address, std::vector<std::uint8_t>(Width(mode))});
    return messages;
}

std::vector<I2cMessage> SetMessages(std::uint8_t address, std::uint8_t reg,
                                    std::optional<std::uint16_t> value, DataMode mode) {
    I2cMessage message{MessageDirection::Write, address, {reg}};
    if (!value) return {message};
    // Low byte first: 0xabcd goes out as cd, ab. In byte mode the upper half is dropped, so a
    // value should be held to MaxValue() beforehand.
    message.data.push_back(static_cast<std::uint8_t>(*value & 0xFF));
    if (mode == DataMode::Word) message.data.push_back(static_cast<std::uint8_t>(*value >> 8));
    return {message};
}

std::string FormatGetResult(const std::vector<I2cMessage>& messages, DataMode mode) {
    // Needs at least one message; at() throws std::out_of_range when fewer bytes are there than
    // the mode needs.
    const std::vector<std::uint8_t>& data = messages.back().data;
    if (mode == DataMode::Byte) return FormatHexByte(data.at(0));
    return FormatHexWord(static_cast<std::uint16_t>(data.at(0) | (data.at(1) << 8)));
}

} // namespace kestrin::cli
