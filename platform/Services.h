#pragma once
// The few system services the bus driver uses, injected so that tests script them.

#include <chrono>
#include <cstdint>
#include <string>

namespace kestrin::platform {

/// A 32-bit millisecond counter; only differences are ever used, so it may wrap.
class TickCounter {
  public:
    virtual ~TickCounter() = default;
    virtual std::uint32_t NowMs() = 0;
};

/// The system's monotonic clock.
class SteadyTickCounter final : public TickCounter {
  public:
    std::uint32_t NowMs() override {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

/// Nanoseconds that never go back; only differences are used. The bus delay's floor is held
/// on it, so tests script it.
class MonotonicClock {
  public:
    virtual ~MonotonicClock() = default;
    virtual std::int64_t NowNs() = 0;
};

/// The system's monotonic clock.
class SteadyMonotonicClock final : public MonotonicClock {
  public:
    std::int64_t NowNs() override {
        using namespace std::chrono;
        return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

/// The standard system beep, behind a counter so tests read how often it sounded.
class Beeper {
  public:
    virtual ~Beeper() = default;
    void Beep() {
        ++count_;
        Sound();
    }
    int Count() const { return count_; }

  protected:
    virtual void Sound() {}

  private:
    int count_ = 0;
};

/// Serves pending window messages once (timer ticks, the Cancel button).
class MessagePump {
  public:
    virtual ~MessagePump() = default;
    virtual void ProcessPendingMessages() = 0;
};

/// Where the bus check writes its text; the window's status label implements it.
class StatusLabel {
  public:
    virtual ~StatusLabel() = default;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& text) = 0;
};

/// A label that only remembers its caption, for the CLI and tests.
class TextStatusLabel final : public StatusLabel {
  public:
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& text) override { caption_ = text; }

  private:
    std::string caption_;
};

} // namespace kestrin::platform
