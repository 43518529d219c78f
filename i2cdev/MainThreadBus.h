#pragma once
// The bus handed across threads: umockdev answers a program's requests on a worker thread of
// its own, while the driver and the bench belong to the thread that made them. A transfer
// asked for on the worker waits there while the owning thread runs it in its event loop, so
// the driver is only ever touched by one thread and transfers never overlap.

#include "i2cdev/MessageBus.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace kestrin::i2cdev {

class MainThreadBus final : public MessageBus {
  public:
    /// `target` is used only on the thread that calls ServePending.
    explicit MainThreadBus(MessageBus& target);
    ~MainThreadBus() override;
    MainThreadBus(const MainThreadBus&) = delete;
    MainThreadBus& operator=(const MainThreadBus&) = delete;

    /// From any thread: queues the transfer, wakes the owning thread and waits for the
    /// reply. After Close, fails at once with BusFault.
    BusReply Transfer(std::span<bus::I2cMessage> messages, std::int32_t clockLimitMs) override;

    /// Readable while transfers wait; the owning thread watches it and then calls
    /// ServePending.
    int WakeFd() const { return wakeFd_; }
    /// On the owning thread: runs every queued transfer and hands back its reply.
    void ServePending();
    /// Every waiting and later transfer fails with BusFault; the owning thread stops serving.
    void Close();

  private:
    struct Job {
        std::span<bus::I2cMessage> messages;
        std::int32_t clockLimitMs = 0;
        BusReply reply;
        bool done = false;
    };

    MessageBus& target_;
    int wakeFd_ = -1;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<Job*> queue_;
    bool closed_ = false;
};

} // namespace kestrin::i2cdev
