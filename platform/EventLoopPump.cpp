/*
 * Lets Qt handle pending events without waiting for new ones.
 */
#include "platform/EventLoopPump.h"

#include <QCoreApplication>

namespace kestrin::platform {

void EventLoopPump::ProcessPendingMessages() {
    QCoreApplication::processEvents();
}

} // namespace kestrin::platform
