#pragma once
// The hourglass for a blocking step, restored however the step ends.

namespace kestrin::platform {

class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace kestrin::platform
