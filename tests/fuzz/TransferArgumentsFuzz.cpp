// kestrin-cli transfer's arguments on any words: i2ctransfer-style descriptions
// ({r|w}LENGTH[@ADDRESS]) and data bytes with their suffixes. Either they are refused with a
// one-line message in printable text, or they give messages that keep every rule (an address
// of 7 bits inside the allowed range, a read of 1 to 65535 bytes, a write of at most 65535),
// and those messages, written out again as arguments, parse to the same messages.

#include "FuzzCheck.h"

#include "cli/I2cToolsNumbers.h"
#include "cli/TransferArguments.h"

#include <algorithm>
#include <stdexcept>

namespace {

using kestrin::bus::I2cMessage;
using kestrin::bus::MessageDirection;
using kestrin::fuzz::Require;

bool Printable(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

/// The messages as a user would type them: every address given, every byte written out.
std::vector<std::string> AsArguments(const std::vector<I2cMessage>& messages) {
    std::vector<std::string> words;
    for (const I2cMessage& message : messages) {
        words.push_back(kestrin::cli::DescribeMessage(message));
        if (message.direction == MessageDirection::Read) continue;
        for (std::uint8_t byte : message.data)
            words.push_back(kestrin::cli::FormatHexByte(byte));
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kestrin::fuzz::Input input(data, size);
    const bool allowAll = (input.Byte() & 1) != 0;
    // One argument per line, as a shell would pass them: any bytes but the line end.
    std::vector<std::string> arguments;
    while (!input.Rest().empty())
        arguments.emplace_back(input.Until('\n'));

    std::vector<I2cMessage> messages;
    try {
        messages = kestrin::cli::ParseTransferArguments(arguments, allowAll);
    } catch (const std::invalid_argument& e) {
        const std::string what = e.what();
        Require(!what.empty(), "a refusal says why");
        Require(Printable(what), "a refusal is one line of printable text");
        return 0;
    } catch (const std::exception& e) {
        Require(false, std::string("only a refusal escapes: ") + e.what());
    }

    Require(!messages.empty(), "a transfer has a message");
    const std::uint8_t first = allowAll ? 0x00 : kestrin::cli::kFirstRegularAddress;
    const std::uint8_t last =
        allowAll ? kestrin::cli::kLastAddress : kestrin::cli::kLastRegularAddress;
    std::size_t readLines = 0;
    for (const I2cMessage& message : messages) {
        Require(message.address >= first && message.address <= last, "the address is allowed");
        Require(message.data.size() <= kestrin::cli::kMaxMessageLength, "a message fits");
        if (message.direction == MessageDirection::Read) {
            Require(!message.data.empty(), "a read reads a byte at least");
            Require(std::all_of(message.data.begin(), message.data.end(),
                                [](std::uint8_t b) { return b == 0; }),
                    "a read's bytes start as zero");
            ++readLines;
        }
    }
    const std::string shown = kestrin::cli::FormatReadMessages(messages);
    Require(static_cast<std::size_t>(std::count(shown.begin(), shown.end(), '\n')) == readLines,
            "one line per read message");
    const std::string all = kestrin::cli::FormatAllMessages(messages);
    Require(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) == messages.size(),
            "one line per message");

    std::vector<I2cMessage> again;
    try {
        again = kestrin::cli::ParseTransferArguments(AsArguments(messages), allowAll);
    } catch (const std::exception& e) {
        Require(false, std::string("the messages written out parse again: ") + e.what());
    }
    Require(again.size() == messages.size(), "as many messages again");
    for (std::size_t i = 0; i < messages.size(); ++i) {
        Require(again[i].direction == messages[i].direction &&
                    again[i].address == messages[i].address && again[i].data == messages[i].data,
                "the same messages again");
    }
    return 0;
}
