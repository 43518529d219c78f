#pragma once
// kestrin-cli's --trace on a real port: the driver's line log written as the bench's trace form.

#include "bus/LoggedLevels.h"
#include "bus/TPI2C.h"
#include "sim/VcdTrace.h"

#include <QMetaObject>

#include <filesystem>
#include <iosfwd>

namespace kestrin::cli {

/// Switches the driver's log on and, after every transfer, moves what it kept into the file,
/// so a long run never outgrows the log's ring. The trace starts just before the first line
/// the driver moves, not at the calibration before it.
class PortTrace {
  public:
    /// Opens (truncates) the file; throws sim::TraceError naming it. `driver` must outlive
    /// the trace.
    PortTrace(bus::TPI2C& driver, const std::filesystem::path& path);
    ~PortTrace();

    PortTrace(const PortTrace&) = delete;
    PortTrace& operator=(const PortTrace&) = delete;

    /// Writes what the log holds now.
    void Drain();
    /// Drains, switches the log off and closes the file; throws sim::TraceError. Says on `err`
    /// when the log lost events between two drains. Later calls do nothing.
    void Close(std::ostream& err);

  private:
    bus::TPI2C& driver_;
    sim::VcdTrace trace_;
    bus::LoggedLevels levels_;
    QMetaObject::Connection drainAfterTransfer_;
    std::uint64_t lost_ = 0;
    std::int64_t lastNs_ = 0;
    bool closed_ = false;
};

} // namespace kestrin::cli
