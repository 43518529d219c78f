#pragma once
// The message pump both programs give the driver: Qt's event loop, served once.

#include "platform/Services.h"

namespace kestrin::platform {

/// Serves pending events: timers, the Cancel button and the menus in the window, queued work
/// in kestrin-cli. It needs only QtCore, so the headless program uses it too.
class EventLoopPump final : public MessagePump {
  public:
    void ProcessPendingMessages() override;
};

} // namespace kestrin::platform
