/*
 * Turns the words of a transfer command into a list of I2C messages, and turns messages back into
 * text for output and for errors. The parser walks the words once from left to right: a
 * description such as w2@0x50 opens a message, and a write then takes the data words after it
 * until its length is filled. An address carries over to later descriptions that name none. Bad
 * input leaves as std::invalid_argument, so a caller gets the whole list or nothing. The
 * formatters read a message's length from the size of its data.
 */
#include "cli/TransferArguments.h"

#include "cli/I2cToolsNumbers.h"
#include "platform/Conversion.h"

#include <optional>
#include <stdexcept>

namespace kestrin::cli {

using bus::I2cMessage;
using bus::MessageDirection;

namespace {

// Does not return, which the callers rely on: they dereference an optional right after the check
// that refuses an empty one.
[[noreturn]] void Refuse(const std::string& argument, const std::string& reason) {
    // A word may hold any byte a shell passes; the message stays one printable line.
    throw std::invalid_argument("'" + platform::PrintableText(argument) + "': " + reason);
}

// Counts from 0, as FormatAllMessages does, so an error and a listing give the same message the
// same number.
std::string Ordinal(std::size_t index) {
    return "message " + std::to_string(index);
}

/// One description: direction, length and the address, if one is written.
struct Description {
    MessageDirection direction = MessageDirection::Write;
    std::size_t length = 0;
    // Empty when the word has no '@' part; ParseTransferArguments then takes the address of an
    // earlier message.
    std::optional<std::uint8_t> address;
};

// For w1@0x50 the kind is 'w', the number read from "1@0x50" is 1 and takes one character, and
// "@0x50" is left for the address.
Description ParseDescription(const std::string& argument, bool allowAllAddresses) {
    if (argument.empty()) Refuse(argument, "an empty argument is no message");
    Description description;
    const char kind = argument[0];
    if (kind == 'r') {
        description.direction = MessageDirection::Read;
    } else if (kind == 'w') {
        description.direction = MessageDirection::Write;
    } else if (kind == 'i' || kind == 'n' || kind == 'p' || kind == 's' || kind == 't') {
        Refuse(argument, "message flags before r or w are not supported here");
    } else {
        Refuse(argument, "a message starts with r (read) or w (write)");
    }
    const std::string_view rest = std::string_view(argument).substr(1);
    if (!rest.empty() && rest[0] == '?') {
        Refuse(argument, "a length of '?' (the device's block length) is not supported here");
    }
    const auto length = ReadLeadingNumber(rest);
    // Checked before the cast below, and before the caller allocates a buffer of this length.
    if (!length || length->value > kMaxMessageLength) {
        Refuse(argument, "the length must be a number from 0 to 65535");
    }
    description.length = static_cast<std::size_t>(length->value);
    std::string_view after = rest.substr(length->length);
    if (!after.empty()) {
        if (after[0] != '@') Refuse(argument, "after the length comes '@' and the address");
        // The reason is thrown again through Refuse, so that the message quotes the whole word and
        // not just the part after '@'.
        try {
            description.address = ParseChipAddress(after.substr(1), allowAllAddresses);
        } catch (const std::invalid_argument& e) {
            Refuse(argument, e.what());
        }
    }
    // A write of length 0 does pass: it takes no data words and becomes a message with empty data.
    if (description.direction == MessageDirection::Read && description.length == 0) {
        // After its address a reading device drives SDA at once; with no byte to read it
        // could hold the line against the stop.
        Refuse(argument, "a read message reads at least 1 byte");
    }
    return description;
}

/// A data byte with its suffix, or the reason it is none.
struct DataByte {
    std::uint8_t value = 0;
    char suffix = 0; ///< 0, '=', '+', '-' or 'p'
};

DataByte ParseDataByte(const std::string& argument) {
    const auto number = ReadLeadingNumber(argument);
    if (!number) Refuse(argument, "a data byte is a number from 0 to 0xff");
    if (number->value > 0xFF) Refuse(argument, "a data byte is at most 0xff");
    DataByte byte{static_cast<std::uint8_t>(number->value), 0};
    const std::string_view rest = std::string_view(argument).substr(number->length);
    if (rest.empty()) return byte;
    // The suffix must be the last character: 0x10+ is accepted, 0x10+- is refused.
    if (rest.size() == 1 &&
        (rest[0] == '=' || rest[0] == '+' || rest[0] == '-' || rest[0] == 'p')) {
        byte.suffix = rest[0];
        return byte;
    }
    Refuse(argument, "after a data byte may stand one of the suffixes = + - p, nothing else");
}

// Gives the byte that follows `value` under a suffix. '-' wraps from 0x00 to 0xff, and '=' lands
// in the default case, which repeats the value.
std::uint8_t NextInSequence(std::uint8_t value, char suffix) {
    switch (suffix) {
    case '+':
        return static_cast<std::uint8_t>(value + 1); // wraps from 0xff to 0x00
    case '-':
        return static_cast<std::uint8_t>(value - 1);
    case 'p':
        return NextPseudoRandomByte(value);
    default:
        return value;
    }
}

// Looks at the first character alone, to tell a data word from a description. A word such as 5z
// passes here and is refused later by ParseDataByte.
bool LooksLikeNumber(const std::string& argument) {
    return !argument.empty() && argument[0] >= '0' && argument[0] <= '9';
}

} // namespace

std::uint8_t NextPseudoRandomByte(std::uint8_t value) {
    // Add-xor-rotate on 8 bits: cheap, and every user who knows the seed gets the same bytes.
    const auto mixed = static_cast<std::uint8_t>((value ^ 27) + 13);
    // Rotates left by one bit, so the top bit comes back as the lowest. From 0x00: 0 ^ 27 is 27,
    // plus 13 is 40 (0x28), rotated 0x50; the next bytes are 0xb0 and 0x71.
    return static_cast<std::uint8_t>((mixed << 1) | (mixed >> 7));
}

// With w1@0x50 0x00 r2, the first word opens a write of one byte, 0x00 fills it, and r2 becomes a
// read of two bytes from 0x50, the address carried over.
std::vector<I2cMessage> ParseTransferArguments(std::span<const std::string> arguments,
                                               bool allowAllAddresses) {
    std::vector<I2cMessage> messages;
    std::optional<std::uint8_t> lastAddress;
    std::size_t i = 0;
    while (i < arguments.size()) {
        const std::string& argument = arguments[i++];
        if (LooksLikeNumber(argument) && messages.empty()) {
            // i2ctransfer's bus number, typed out of habit; no message starts with a digit.
            const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
            throw std::invalid_argument(BusNumberRefusal(argument, "transfer", rest, false));
        }
        // A number where a description is due is one data byte too many, as the last word of
        // w1@0x50 0x00 0x01, or data given to a read.
        if (LooksLikeNumber(argument) && !messages.empty()) {
            Refuse(argument, Ordinal(messages.size() - 1) + " (" +
                                 DescribeMessage(messages.back()) + ") already has its " +
                                 std::to_string(messages.back().data.size()) +
                                 " bytes; the length and the data bytes must match");
        }
        const Description description = ParseDescription(argument, allowAllAddresses);
        if (description.address) lastAddress = description.address;
        if (!lastAddress) {
            Refuse(argument, "the first message needs its address, as in " + argument + "@0x50");
        }
        I2cMessage message;
        message.direction = description.direction;
        message.address = *lastAddress;
        // A read keeps these zeros as its buffer, whose size is the number of bytes to read.
        // DescribeMessage takes the length from here too, so this comes before the errors below.
        message.data.assign(description.length, 0);
        if (message.direction == MessageDirection::Write) {
            std::size_t filled = 0;
            while (filled < message.data.size()) {
                if (i >= arguments.size()) {
                    throw std::invalid_argument(
                        Ordinal(messages.size()) + " (" + DescribeMessage(message) + ") has " +
                        std::to_string(filled) + " of its " + std::to_string(message.data.size()) +
                        " data bytes");
                }
                const std::string& dataArgument = arguments[i++];
                // Tested before ParseDataByte, so that in w3@0x50 0x01 r2 the error says that
                // message 0 has 1 of its 3 bytes, not that r2 is a malformed number.
                if (!LooksLikeNumber(dataArgument)) {
                    Refuse(dataArgument, Ordinal(messages.size()) + " (" +
                                             DescribeMessage(message) + ") has " +
                                             std::to_string(filled) + " of its " +
                                             std::to_string(message.data.size()) +
                                             " data bytes, and this is none");
                }
                const DataByte byte = ParseDataByte(dataArgument);
                message.data[filled++] = byte.value;
                // A suffix fills the rest of the message: w4@0x50 0x10+ gives 0x10 0x11 0x12 0x13,
                // and the next word must be a description. On the last byte it changes nothing.
                if (byte.suffix != 0) {
                    std::uint8_t value = byte.value;
                    while (filled < message.data.size()) {
                        value = NextInSequence(value, byte.suffix);
                        message.data[filled++] = value;
                    }
                }
            }
        }
        messages.push_back(std::move(message));
    }
    // Reached with an empty list just when there were no arguments, since a pass through the loop
    // either adds a message or throws.
    if (messages.empty()) {
        throw std::invalid_argument("a transfer needs at least one message, such as "
                                    "w1@0x50 0x00 r2");
    }
    return messages;
}

// Writes the address even where the user left it out and it was carried over.
std::string DescribeMessage(const I2cMessage& message) {
    return std::string(message.direction == MessageDirection::Read ? "r" : "w") +
           std::to_string(message.data.size()) + "@" + FormatHexByte(message.address);
}

namespace {

std::string ByteList(const std::vector<std::uint8_t>& data) {
    std::string text;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0) text += ' ';
        text += FormatHexByte(data[i]);
    }
    return text;
}

} // namespace

// One line per read message, in order, with its bytes separated by spaces; writes are left out, so
// a transfer without reads gives an empty string.
std::string FormatReadMessages(std::span<const I2cMessage> messages) {
    std::string text;
    for (const I2cMessage& message : messages) {
        if (message.direction != MessageDirection::Read || message.data.empty()) continue;
        text += ByteList(message.data) + '\n';
    }
    return text;
}

std::string FormatAllMessages(std::span<const I2cMessage> messages) {
    std::string text;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const I2cMessage& message = messages[i];
        text += "msg " + std::to_string(i) + ": addr " + FormatHexByte(message.address) + ", " +
                (message.direction == MessageDirection::Read ? "read" : "write") + ", len " +
                std::to_string(message.data.size());
        // A message of length 0 ends after "len 0", with no buf part.
        if (!message.data.empty()) text += ", buf " + ByteList(message.data);
        text += '\n';
    }
    return text;
}

} // namespace kestrin::cli
