#pragma once
// Small fakes of the driver's services: a recording port, a scripted clock, a pump.

#include "platform/PortIo.h"
#include "platform/Services.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace kestrin::testing {

/// A port whose registers are plain latches, except the ones a test pins to a fixed value
/// (the status inputs). Records every access.
class RecordingPort final : public platform::PortIo {
  public:
    struct Access {
        bool write;
        std::uint16_t port;
        std::uint8_t value;
        bool operator==(const Access&) const = default;
    };

    std::uint8_t Read(std::uint16_t port) override {
        const auto pinned = pinned_.find(port);
        const std::uint8_t value = pinned != pinned_.end() ? pinned->second : Latch(port);
        log.push_back({false, port, value});
        return value;
    }
    void Write(std::uint16_t port, std::uint8_t value) override {
        latches_[port] = value;
        log.push_back({true, port, value});
    }
    std::uint16_t GetLptBase(int index) const override {
        ++lptLookups;
        return index >= 0 && index < 4 ? lpt[static_cast<std::size_t>(index)] : 0;
    }

    std::uint8_t Latch(std::uint16_t port) const {
        const auto it = latches_.find(port);
        return it != latches_.end() ? it->second : 0xFF;
    }
    void SetLatch(std::uint16_t port, std::uint8_t value) { latches_[port] = value; }
    /// Reads of `port` return `value` whatever was written.
    void Pin(std::uint16_t port, std::uint8_t value) { pinned_[port] = value; }

    std::size_t Reads(std::uint16_t port) const { return Count(false, port); }
    std::size_t Writes(std::uint16_t port) const { return Count(true, port); }

    std::array<std::uint16_t, 4> lpt{0x378, 0, 0, 0};
    std::vector<Access> log;
    mutable int lptLookups = 0;

  private:
    std::size_t Count(bool write, std::uint16_t port) const {
        std::size_t n = 0;
        for (const auto& a : log)
            n += (a.write == write && a.port == port) ? 1 : 0;
        return n;
    }
    std::map<std::uint16_t, std::uint8_t> latches_;
    std::map<std::uint16_t, std::uint8_t> pinned_;
};

/// A clock that jumps ahead by a fixed step at every read, so the calibration ends quickly.
class SteppingTicks final : public platform::TickCounter {
  public:
    explicit SteppingTicks(std::uint32_t stepMs = 400) : step_(stepMs) {}
    std::uint32_t NowMs() override { return now_ += step_; }

  private:
    std::uint32_t step_;
    std::uint32_t now_ = 0;
};

/// A clock that answers from a list; after the list it repeats its last value.
class ScriptedTicks final : public platform::TickCounter {
  public:
    explicit ScriptedTicks(std::vector<std::uint32_t> values) : values_(std::move(values)) {}
    std::uint32_t NowMs() override {
        ++reads;
        if (next_ < values_.size()) return values_[next_++];
        return values_.empty() ? 0 : values_.back();
    }
    int reads = 0;

  private:
    std::vector<std::uint32_t> values_;
    std::size_t next_ = 0;
};

/// A nanosecond clock that answers from a list and counts its reads; after the list it moves
/// on by a second per read, so that no wait on it can hang a test.
class ScriptedClock final : public platform::MonotonicClock {
  public:
    explicit ScriptedClock(std::vector<std::int64_t> values = {}) : values_(std::move(values)) {}
    void Script(std::vector<std::int64_t> values) {
        values_ = std::move(values);
        next_ = 0;
        reads = 0;
    }
    std::int64_t NowNs() override {
        ++reads;
        if (next_ < values_.size()) return last_ = values_[next_++];
        return last_ += 1000000000;
    }
    int reads = 0;

  private:
    std::vector<std::int64_t> values_;
    std::size_t next_ = 0;
    std::int64_t last_ = 0;
};

/// A nanosecond clock that moves on by a fixed step at every read.
class SteppingClock final : public platform::MonotonicClock {
  public:
    explicit SteppingClock(std::int64_t stepNs) : step_(stepNs) {}
    std::int64_t NowNs() override {
        ++reads;
        return now_ += step_;
    }
    int reads = 0;

  private:
    std::int64_t step_;
    std::int64_t now_ = 0;
};

class CountingPump final : public platform::MessagePump {
  public:
    void ProcessPendingMessages() override {
        ++count;
        if (onPump) onPump();
    }
    int count = 0;
    std::function<void()> onPump;
};

} // namespace kestrin::testing
