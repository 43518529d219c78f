#pragma once
// SDA and SCL as open-drain lines: each is high only while nobody pulls it low.

#include "sim/BusDevice.h"
#include "sim/LineListener.h"

#include <cstdint>
#include <vector>

namespace kestrin::sim {

/// The wired AND of the adapter's outputs, every device's outputs and the two fault switches.
/// Devices and observers are told of every change in the order they were attached; devices
/// that answer a change by moving a line are settled in the same call.
class OpenDrainBus {
  public:
    /// Devices are not owned; they must outlive the bus.
    void AttachDevice(BusDevice& device);
    /// Observers see each change after the devices; they never drive a line.
    void AttachObserver(LineListener& observer);
    void DetachObserver(LineListener& observer);

    bool Sda() const { return sda_; }
    bool Scl() const { return scl_; }
    /// Line changes announced so far.
    std::uint64_t ChangeCount() const { return changes_; }

    /// The adapter's side: true releases the line.
    void SetAdapterOutputs(bool sdaReleased, bool sclReleased, std::int64_t nowNs);
    void SetSdaLowFault(bool on, std::int64_t nowNs);
    void SetSclLowFault(bool on, std::int64_t nowNs);
    bool SdaLowFault() const { return sdaFault_; }
    bool SclLowFault() const { return sclFault_; }

    /// The earliest device deadline, BusDevice::kNoDeadline when none is pending.
    std::int64_t NextDeadline() const { return nextDeadline_; }
    /// Lets every device whose deadline has come act, then settles the lines.
    void RunDeadlines(std::int64_t nowNs);

  private:
    void Settle(std::int64_t nowNs);
    void Announce(const LineChange& change);
    void UpdateNextDeadline();

    std::vector<BusDevice*> devices_;
    std::vector<LineListener*> observers_;
    bool adapterSda_ = true;
    bool adapterScl_ = true;
    bool sdaFault_ = false;
    bool sclFault_ = false;
    bool sda_ = true;
    bool scl_ = true;
    std::int64_t nextDeadline_ = BusDevice::kNoDeadline;
    std::uint64_t changes_ = 0;
};

} // namespace kestrin::sim
