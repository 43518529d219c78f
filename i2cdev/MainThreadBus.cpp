#include "i2cdev/MainThreadBus.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kestrin::i2cdev {

MainThreadBus::MainThreadBus(MessageBus& target)
    : target_(target), wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd_ < 0)
        throw std::runtime_error(std::string("cannot make an event descriptor: ") +
                                 std::strerror(errno));
}

MainThreadBus::~MainThreadBus() {
    Close();
    close(wakeFd_);
}

BusReply MainThreadBus::Transfer(std::span<bus::I2cMessage> messages, std::int32_t clockLimitMs) {
    Job job{messages, clockLimitMs, {}, false};
    std::unique_lock lock(mutex_);
    if (closed_) return {BusOutcome::BusFault, 0};
    queue_.push_back(&job);
    const std::uint64_t one = 1;
    // The counter only grows; a write fails only when it would overflow, which a waiting
    // reader never lets happen.
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
    answered_.wait(lock, [&] { return job.done; });
    return job.reply;
}

void MainThreadBus::ServePending() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(wakeFd_, &count, sizeof count);
    std::unique_lock lock(mutex_);
    while (!queue_.empty() && !closed_) {
        Job* job = queue_.front();
        queue_.pop_front();
        // The worker waits for this job alone; the lock is not held over the bus time.
        lock.unlock();
        const BusReply reply = target_.Transfer(job->messages, job->clockLimitMs);
        lock.lock();
        job->reply = reply;
        job->done = true;
        answered_.notify_all();
    }
}

void MainThreadBus::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (Job* job : queue_) {
        job->reply = {BusOutcome::BusFault, 0};
        job->done = true;
    }
    queue_.clear();
    answered_.notify_all();
}

} // namespace kestrin::i2cdev
