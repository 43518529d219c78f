#include "cli/CancellingPump.h"

#include "cli/Interrupt.h"

namespace kestrin::cli {

void CancellingPump::ProcessPendingMessages() {
    events_.ProcessPendingMessages();
    if (driver_ != nullptr && Interrupted()) driver_->CancelTransfer();
}

} // namespace kestrin::cli
