#pragma once
// The dump window's scope of one transfer or job, shared by its byte-by-byte and its chip
// programming code.

#include "desktop/WaitCursor.h"
#include "dump/TDumpForm.h"

namespace kestrin::dump {

/// One transfer: the hourglass, and the grid held so that window messages served by the driver
/// cannot start a second transfer inside this one. Both end however the transfer ends.
class TDumpForm::TransferScope {
  public:
    explicit TransferScope(TDumpForm& form) : form_(form) {
        form_.inTransfer_ = true;
        form_.HexGrid1->SetHeld(true);
    }
    ~TransferScope() {
        form_.inTransfer_ = false;
        form_.HexGrid1->SetHeld(false);
    }
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;

  private:
    TDumpForm& form_;
    platform::WaitCursor cursor_;
};

} // namespace kestrin::dump
