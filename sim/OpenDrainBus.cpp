#include "sim/OpenDrainBus.h"

#include <algorithm>

namespace kestrin::sim {

namespace {

// A device that answers each change with another could otherwise hang the bench; real
// devices settle after one or two answers.
constexpr int kMaxSettleRounds = 16;

} // namespace

void OpenDrainBus::AttachDevice(BusDevice& device) {
    devices_.push_back(&device);
    UpdateNextDeadline();
}

void OpenDrainBus::AttachObserver(LineListener& observer) {
    observers_.push_back(&observer);
}

void OpenDrainBus::DetachObserver(LineListener& observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer),
                     observers_.end());
}

void OpenDrainBus::SetAdapterOutputs(bool sdaReleased, bool sclReleased, std::int64_t nowNs) {
    adapterSda_ = sdaReleased;
    adapterScl_ = sclReleased;
    Settle(nowNs);
}

void OpenDrainBus::SetSdaLowFault(bool on, std::int64_t nowNs) {
    sdaFault_ = on;
    Settle(nowNs);
}

void OpenDrainBus::SetSclLowFault(bool on, std::int64_t nowNs) {
    sclFault_ = on;
    Settle(nowNs);
}

void OpenDrainBus::RunDeadlines(std::int64_t nowNs) {
    // Each device acts at its own deadline, earliest first, so time stamps stay in order.
    while (nextDeadline_ <= nowNs) {
        const std::int64_t due = nextDeadline_;
        for (BusDevice* device : devices_) {
            if (device->Deadline() <= due) device->OnDeadline(due);
        }
        Settle(due);
        UpdateNextDeadline();
        // A device that does not move its deadline on must not hang the bench.
        if (nextDeadline_ <= due) break;
    }
}

void OpenDrainBus::Settle(std::int64_t nowNs) {
    for (int round = 0; round < kMaxSettleRounds; ++round) {
        bool sda = adapterSda_ && !sdaFault_;
        bool scl = adapterScl_ && !sclFault_;
        for (const BusDevice* device : devices_) {
            sda = sda && device->ReleasesSda();
            scl = scl && device->ReleasesScl();
        }
        const bool sdaMoves = sda != sda_;
        const bool sclMoves = scl != scl_;
        if (!sdaMoves && !sclMoves) break;

        LineChange change{.timeNs = nowNs, .sda = sda_, .scl = scl_};
        // Both lines moving at once is read the way a device would see it with a moment in
        // between: data changes while the clock is low, so no false start or stop appears.
        // A falling clock goes first; a rising one goes after the data.
        if (sclMoves && (!sdaMoves || scl_)) {
            change.scl = scl;
            change.sclChanged = true;
        } else {
            change.sda = sda;
            change.sdaChanged = true;
        }
        sda_ = change.sda;
        scl_ = change.scl;
        Announce(change);
    }
    UpdateNextDeadline();
}

void OpenDrainBus::Announce(const LineChange& change) {
    ++changes_;
    for (BusDevice* device : devices_)
        device->OnLineChange(change);
    for (LineListener* observer : observers_)
        observer->OnLineChange(change);
}

void OpenDrainBus::UpdateNextDeadline() {
    std::int64_t next = BusDevice::kNoDeadline;
    for (const BusDevice* device : devices_)
        next = std::min(next, device->Deadline());
    nextDeadline_ = next;
}

} // namespace kestrin::sim
