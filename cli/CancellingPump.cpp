#include "cli/CancellingPump.h"

#include "cli/Interrupt.h"

namespace kestrin::cli {

void CancellingPump::ProcessPendingMessages() {
    events_.ProcessPendingMessages();
    // Between two lines there is nothing to cancel: the run loop sees the stop itself, and a
    // command whose work was already done has not been cut short.
    if (driver_ != nullptr && Interrupted() && driver_->Transferring() && driver_->BusActive()) {
        driver_->CancelTransfer();
        StoppedByInterrupt();
    }
}

} // namespace kestrin::cli
