#pragma once
// A program's memory and a bus for the i2c-dev requests, without umockdev: blocks at made-up
// addresses that pointers in other blocks name, and a bus that records every transfer and
// answers from a script.

#include "i2cdev/ClientMemory.h"
#include "i2cdev/MessageBus.h"

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kestrin::testing {

/// Memory at made-up addresses; a block's pointer is the address of another region.
class FakeMemory {
  public:
    /// A region of `size` bytes; gives its address.
    std::uint64_t Add(std::vector<std::uint8_t> bytes) {
        const std::uint64_t address = next_;
        next_ += 0x1000;
        regions_[address] = std::move(bytes);
        return address;
    }
    std::vector<std::uint8_t>& At(std::uint64_t address) { return regions_.at(address); }
    template <typename T> std::uint64_t AddValue(const T& value) {
        std::vector<std::uint8_t> bytes(sizeof(T));
        std::memcpy(bytes.data(), &value, sizeof(T));
        return Add(std::move(bytes));
    }
    template <typename T> T ValueAt(std::uint64_t address) {
        T value{};
        std::memcpy(&value, At(address).data(), sizeof(T));
        return value;
    }
    bool Has(std::uint64_t address) const { return regions_.count(address) != 0; }

  private:
    std::uint64_t next_ = 0x10000;
    std::map<std::uint64_t, std::vector<std::uint8_t>> regions_;
};

class FakeBlock final : public i2cdev::ClientBlock {
  public:
    FakeBlock(FakeMemory& memory, std::span<std::uint8_t> bytes) : memory_(memory), bytes_(bytes) {}
    std::span<std::uint8_t> Bytes() override { return bytes_; }
    ClientBlock* Follow(std::size_t offset, std::size_t length) override {
        ++follows;
        if (offset + sizeof(std::uint64_t) > bytes_.size()) return nullptr;
        std::uint64_t address = 0;
        std::memcpy(&address, bytes_.data() + offset, sizeof address);
        if (!memory_.Has(address) || memory_.At(address).size() < length) return nullptr;
        children_.push_back(
            std::make_unique<FakeBlock>(memory_, std::span(memory_.At(address)).first(length)));
        return children_.back().get();
    }
    int follows = 0;

  private:
    FakeMemory& memory_;
    std::span<std::uint8_t> bytes_;
    std::vector<std::unique_ptr<FakeBlock>> children_;
};

/// The argument of an ioctl: the pointer-sized value itself.
class FakeArgument {
  public:
    FakeArgument(FakeMemory& memory, std::uint64_t value) : bytes_(sizeof value) {
        std::memcpy(bytes_.data(), &value, sizeof value);
        block_ = std::make_unique<FakeBlock>(memory, bytes_);
    }
    FakeBlock& operator*() { return *block_; }

  private:
    std::vector<std::uint8_t> bytes_;
    std::unique_ptr<FakeBlock> block_;
};

/// Records each transfer as it was asked for; read messages are filled by `answer` (by
/// default 0xA0 + the byte's index; a counted read gets the count 3), and the replies come
/// from `replies` (Done once it runs out).
class FakeBus final : public i2cdev::MessageBus {
  public:
    i2cdev::BusReply Transfer(std::span<bus::I2cMessage> messages,
                              std::int32_t clockLimitMs) override {
        sent.emplace_back(messages.begin(), messages.end());
        limits.push_back(clockLimitMs);
        i2cdev::BusReply reply;
        if (!replies.empty()) {
            reply = replies.front();
            replies.pop_front();
        }
        if (reply.outcome == i2cdev::BusOutcome::Done) {
            for (auto& m : messages) {
                if (m.direction != bus::MessageDirection::Read) continue;
                if (m.countedLength) m.data.insert(m.data.begin() + 1, 3, 0);
                answer(m);
            }
        }
        return reply;
    }

    std::function<void(bus::I2cMessage&)> answer = [](bus::I2cMessage& m) {
        for (std::size_t i = 0; i < m.data.size(); ++i)
            m.data[i] = static_cast<std::uint8_t>(0xA0 + i);
        if (m.countedLength) m.data[0] = 3;
    };
    std::deque<i2cdev::BusReply> replies;
    std::vector<std::vector<bus::I2cMessage>> sent;
    std::vector<std::int32_t> limits;
};

} // namespace kestrin::testing
