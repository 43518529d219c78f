#pragma once
// A device on the open-drain bus: it watches the lines and may pull either of them low.

#include "sim/LineListener.h"

#include <cstdint>
#include <limits>
#include <string>

namespace kestrin::sim {

class BusDevice : public LineListener {
  public:
    static constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();

    /// True while the device leaves SDA (SCL) alone; false while it pulls the line low.
    bool ReleasesSda() const { return releasesSda_; }
    bool ReleasesScl() const { return releasesScl_; }

    /// When the device next wants to act on its own (a clock stretch ending), or kNoDeadline.
    std::int64_t Deadline() const { return deadlineNs_; }
    /// Called by the bus once the clock has reached Deadline(); `nowNs` is that deadline.
    virtual void OnDeadline(std::int64_t nowNs) { (void)nowNs; }

    /// Short name and address for the bench's summary, e.g. "24C02 at A0".
    virtual std::string Describe() const = 0;
    /// Whether the device holds SCL low at times: it slows or stalls every transfer, so a
    /// summary cut short must still name it.
    virtual bool StretchesClock() const { return false; }
    /// The 8-bit write address the device was configured at.
    virtual std::uint8_t Address() const = 0;
    /// Whether the device answers the 8-bit address byte (read/write bit ignored).
    virtual bool Occupies(std::uint8_t adr) const = 0;

  protected:
    void PullSda(bool low) { releasesSda_ = !low; }
    void PullScl(bool low) { releasesScl_ = !low; }
    void SetDeadline(std::int64_t ns) { deadlineNs_ = ns; }

  private:
    bool releasesSda_ = true;
    bool releasesScl_ = true;
    std::int64_t deadlineNs_ = kNoDeadline;
};

} // namespace kestrin::sim
