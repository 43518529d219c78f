#pragma once
// The driver's message pump in kestrin-cli: it also hands Ctrl-C on to the running transfer.

#include "bus/TPI2C.h"
#include "platform/EventLoopPump.h"

namespace kestrin::cli {

/// Serves queued work, then, once Ctrl-C has come, cancels the driver's running transfer. The
/// driver pumps inside its wait for a clock that a device holds low, so the first Ctrl-C ends
/// that wait; the transfer runs out without waiting, sends its stop and releases the lines.
class CancellingPump final : public platform::MessagePump {
  public:
    /// The driver whose transfers an interrupt cancels; nullptr for none.
    void Cancels(bus::TPI2C* driver) { driver_ = driver; }
    void ProcessPendingMessages() override;

  private:
    platform::EventLoopPump events_;
    bus::TPI2C* driver_ = nullptr;
};

} // namespace kestrin::cli
