#pragma once
// Programming a serial I2C EEPROM at the speed of the bus: sequential reads, page writes with
// acknowledge polling, verify and fill, on the driver's block transfers. Every job stops at the
// first failure and says how far it got; what was written stays written.

#include "bus/TPI2C.h"
#include "chips/ChipCatalogue.h"
#include "eeprom/ImageBytes.h"
#include "eeprom/WriteCycle.h"
#include "platform/Services.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kestrin::eeprom {

enum class JobOutcome {
    Done,         ///< every byte handled
    Cancelled,    ///< the progress callback asked to stop; the pieces before it are complete
    NoAnswer,     ///< the device address was not acknowledged
    BusFault,     ///< the bus check found a line held low (or there is no port)
    WriteTimeout, ///< the chip did not answer again within kWriteCycleTimeoutMs after a write
    DataRefused,  ///< the chip did not acknowledge the byte at `stoppedAt` of a write
    ClockHeld,    ///< SCL was held low past the driver's stretch limit: the transfer was cut
};

struct Difference {
    std::uint32_t adr;
    std::uint8_t wanted;
    std::uint8_t read;
    bool operator==(const Difference&) const = default;
};

/// What a job did. `done` counts the bytes handled (read, written or compared); `stoppedAt`
/// is the chip address of the piece that failed or was not started, the range's end when done.
struct JobReport {
    JobOutcome outcome = JobOutcome::Done;
    std::uint32_t done = 0;
    std::uint32_t total = 0;
    std::uint32_t stoppedAt = 0;
    std::uint8_t deviceAdr = 0; ///< the device address of the failing transfer
    std::string busState;       ///< for BusFault: "SDA low", "SCL low" or both

    /// Verify only: bytes that differ, and the first kListedDifferences of them.
    std::uint32_t differences = 0;
    std::vector<Difference> firstDifferences;

    bool Completed() const { return outcome == JobOutcome::Done; }
};

inline constexpr std::size_t kListedDifferences = 8;

/// Called after each transfer with the bytes done so far; false stops the job there.
using ProgressFn = std::function<bool(std::uint32_t done)>;

class Programmer {
  public:
    /// `deviceAdr` is the chip's first write address (block bits clear). The driver and the
    /// tick counter (which times the write cycle) must outlive the programmer.
    Programmer(bus::TPI2C& i2c, platform::TickCounter& ticks, const chips::ChipInfo& chip,
               std::uint8_t deviceAdr);

    const chips::ChipInfo& Chip() const { return chip_; }
    std::uint8_t DeviceAdr() const { return deviceAdr_; }

    /// Reads `out.size()` bytes from `start` into `out`. The range must lie inside the chip
    /// (std::out_of_range otherwise, before any transfer).
    JobReport Read(std::uint32_t start, std::span<std::uint8_t> out,
                   const ProgressFn& progress = {});
    /// Writes the given bytes of `range`, page by page; gaps are not touched.
    JobReport Write(const ChipRange& range, const ProgressFn& progress = {});
    /// Reads the range back and compares the given bytes.
    JobReport Verify(const ChipRange& range, const ProgressFn& progress = {});
    /// Writes `value` over `length` bytes from `start`.
    JobReport Fill(std::uint32_t start, std::uint32_t length, std::uint8_t value,
                   const ProgressFn& progress = {});

  private:
    void CheckRange(std::uint32_t start, std::uint32_t length) const;
    bool ReadPiece(std::uint32_t adr, std::span<std::uint8_t> out);
    /// One write of `data` from `adr`, inside one page. On a refused byte or a held clock it
    /// fills in the report (the bytes the chip took before count as done) and returns false.
    bool WritePiece(std::uint32_t adr, std::span<const std::uint8_t> data, JobReport& report);
    /// Fills in why a transfer failed: a bus that is not idle, or a device that did not answer.
    void Failed(JobReport& report, std::uint32_t adr);

    bus::TPI2C& i2c_;
    platform::TickCounter& ticks_;
    const chips::ChipInfo& chip_;
    std::uint8_t deviceAdr_;
};

} // namespace kestrin::eeprom
