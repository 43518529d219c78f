/*
 * Runs read, write, verify and fill jobs on one EEPROM. A job checks its range before the first
 * transfer, has it split into pieces the chip can take, and moves them in address order through
 * ReadPiece or WritePiece, updating one JobReport as it goes. After a failed transfer, Failed
 * samples the bus lines to tell a stuck bus from a silent chip. Writes also wait for the chip's
 * write cycle after each run of bytes. Between pieces the progress callback may end the job.
 */
#include "eeprom/Programmer.h"

#include "bus/MessageTransfer.h"
#include "eeprom/TransferPlan.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kestrin::eeprom {

// Clears the read/write bit and the block bits, so that A3 becomes A2 on a chip without block
// bits. The chip description is held by reference and must outlive the programmer, like the driver
// and the tick counter.
Programmer::Programmer(bus::TPI2C& i2c, platform::TickCounter& ticks, const chips::ChipInfo& chip,
                       std::uint8_t deviceAdr)
    : i2c_(i2c), ticks_(ticks), chip_(chip),
      deviceAdr_(static_cast<std::uint8_t>(deviceAdr & 0xFE & ~chip.BlockBits())) {}

void Programmer::CheckRange(std::uint32_t start, std::uint32_t length) const {
    // Widened to 64 bits because start FFFFFFFF with length 1 would wrap to 0 and pass. An empty
    // range right at the chip's end is accepted.
    if (std::uint64_t{start} + length > chip_.size) {
        throw std::out_of_range("range " + std::to_string(start) + "+" + std::to_string(length) +
                                " past the end of the " + std::string(chip_.name));
    }
}

// The driver takes the count as int16_t, so a piece must not exceed 32767 bytes.
bool Programmer::ReadPiece(std::uint32_t adr, std::span<std::uint8_t> out) {
    const chips::ChipLocation at = chips::Locate(chip_, deviceAdr_, adr);
    const auto count = static_cast<std::int16_t>(out.size());
    if (chip_.wordAddressBytes == 1) {
        return i2c_.ReadBytes(at.deviceAdr, static_cast<std::uint8_t>(at.wordAdr), count, out);
    }
    return i2c_.ReadBytes16(at.deviceAdr, at.wordAdr, count, out);
}

bool Programmer::WritePiece(std::uint32_t adr, std::span<const std::uint8_t> data,
                            JobReport& report) {
    const chips::ChipLocation at = chips::Locate(chip_, deviceAdr_, adr);
    // One message: the word address, high byte first, then the page's bytes.
    bus::I2cMessage message{
        bus::MessageDirection::Write, static_cast<std::uint8_t>(at.deviceAdr >> 1), {}};
    // Address 0140 goes out as 01 40 on a chip with two address bytes, and as 40 alone otherwise,
    // where Locate has the rest to put in the device address.
    if (chip_.wordAddressBytes == 2)
        message.data.push_back(static_cast<std::uint8_t>(at.wordAdr >> 8));
    message.data.push_back(static_cast<std::uint8_t>(at.wordAdr & 0xFF));
    message.data.insert(message.data.end(), data.begin(), data.end());
    const bus::TransferResult result = bus::TransferMessages(i2c_, std::span(&message, 1));
    switch (result.outcome) {
    case bus::TransferOutcome::Done:
        return true;
    case bus::TransferOutcome::BusCheckFailed:
    case bus::TransferOutcome::AddressNotAcknowledged:
    case bus::TransferOutcome::BadCount: // a counted read's; a page write only writes
        Failed(report, adr);
        return false;
    case bus::TransferOutcome::DataNotAcknowledged:
    case bus::TransferOutcome::ClockHeld:
        break;
    }
    // The transfer ended at message byte `result.byte` (the word address comes first): the
    // data bytes before it were taken, and the stop started their write cycle. A held clock
    // in the address byte took nothing.
    const std::size_t wordBytes = chip_.wordAddressBytes;
    // With two address bytes, a stop at message byte 5 means 3 data bytes were taken: a piece at
    // 0100 then reports 0103. A stop at byte 1 is still inside the word address and counts as 0.
    const std::size_t taken =
        result.atAddress || result.byte < wordBytes ? 0 : result.byte - wordBytes;
    const auto stoppedAt = static_cast<std::uint32_t>(adr + std::min(taken, data.size()));
    report.done += static_cast<std::uint32_t>(std::min(taken, data.size()));
    report.deviceAdr = at.deviceAdr;
    report.stoppedAt = stoppedAt;
    report.outcome = result.outcome == bus::TransferOutcome::ClockHeld ? JobOutcome::ClockHeld
                                                                       : JobOutcome::DataRefused;
    // Let the chip finish storing what it took, so that the next job finds it answering.
    if (taken > 0) PollAcknowledge(i2c_, ticks_, at.deviceAdr);
    return false;
}

// Call it after the failed transfer, with any more specific outcome already set in the report:
// NoAnswer replaces only Done.
void Programmer::Failed(JobReport& report, std::uint32_t adr) {
    report.stoppedAt = adr;
    report.deviceAdr = chips::Locate(chip_, deviceAdr_, adr).deviceAdr;
    // With both lines released, a line that reads low is held by something else (or there is
    // no port at all): then the bus is to blame, not the chip.
    const bool sda = i2c_.ReadSda();
    const bool scl = i2c_.ReadScl();
    if (sda && scl) {
        if (report.outcome == JobOutcome::Done) report.outcome = JobOutcome::NoAnswer;
        return;
    }
    // Overrides an outcome set earlier, even WriteTimeout, since a chip cannot be heard on a held
    // bus.
    report.outcome = JobOutcome::BusFault;
    if (!sda) report.busState = "SDA low";
    if (!scl) report.busState += std::string(report.busState.empty() ? "" : " ") + "SCL low";
}

JobReport Programmer::Read(std::uint32_t start, std::span<std::uint8_t> out,
                           const ProgressFn& progress) {
    const auto length = static_cast<std::uint32_t>(out.size());
    CheckRange(start, length);
    JobReport report;
    report.total = length;
    for (const TransferPiece& piece : SplitReads(chip_, start, length)) {
        if (!ReadPiece(piece.adr, out.subspan(piece.adr - start, piece.length))) {
            Failed(report, piece.adr);
            return report;
        }
        report.done += piece.length;
        // A refusal after the last piece is ignored: with every byte read, the job is Done, not
        // Cancelled.
        if (progress && !progress(report.done) && report.done < length) {
            report.outcome = JobOutcome::Cancelled;
            report.stoppedAt = piece.adr + piece.length;
            return report;
        }
    }
    report.stoppedAt = start + length;
    return report;
}

JobReport Programmer::Write(const ChipRange& range, const ProgressFn& progress) {
    CheckRange(range.start, range.Length());
    JobReport report;
    // Gaps are left out of the total, so `done` reaches it although the range may be longer.
    report.total = range.GivenCount();
    for (const TransferPiece& page : SplitWrites(chip_, range.start, range.Length())) {
        // Within a page, each run of given bytes is one write; gaps stay as they are.
        const std::uint32_t first = page.adr - range.start;
        // `i` indexes the range's arrays, while page.adr is a chip address; range.start is the
        // difference between them.
        std::uint32_t i = first;
        bool wrote = false;
        while (i < first + page.length) {
            if (!range.given[i]) {
                ++i;
                continue;
            }
            // Finds the end of the run. In an 8-byte page with bytes 0 to 3 and 6 to 7 given, the
            // loop makes two writes and leaves 4 and 5 alone.
            std::uint32_t end = i;
            while (end < first + page.length && range.given[end])
                ++end;
            const std::uint32_t adr = range.start + i;
            const auto data = std::span<const std::uint8_t>(range.bytes).subspan(i, end - i);
            // WritePiece has filled in the report by the time it returns false.
            if (!WritePiece(adr, data, report)) return report;
            // An EEPROM does not acknowledge its address during a write cycle, so the next write
            // must wait until it answers again.
            if (!PollAcknowledge(i2c_, ticks_, chips::Locate(chip_, deviceAdr_, adr).deviceAdr)) {
                // Set before Failed, which would otherwise report NoAnswer.
                report.outcome = JobOutcome::WriteTimeout;
                Failed(report, adr);
                return report;
            }
            // Counted only after the poll, so a run that timed out is not in `done`.
            report.done += end - i;
            wrote = true;
            i = end;
        }
        // A page made up of gaps alone makes no progress call.
        if (wrote && progress && !progress(report.done) && report.done < report.total) {
            report.outcome = JobOutcome::Cancelled;
            report.stoppedAt = page.adr + page.length;
            return report;
        }
    }
    report.stoppedAt = range.start + range.Length();
    return report;
}

JobReport Programmer::Verify(const ChipRange& range, const ProgressFn& progress) {
    CheckRange(range.start, range.Length());
    JobReport report;
    report.total = range.GivenCount();
    std::vector<std::uint8_t> buffer;
    for (const TransferPiece& piece : SplitReads(chip_, range.start, range.Length())) {
        const std::uint32_t first = piece.adr - range.start;
        // Decides whether the piece is read at all, and is the amount by which `done` grows.
        std::uint32_t given = 0;
        for (std::uint32_t i = first; i < first + piece.length; ++i)
            given += range.given[i] ? 1 : 0;
        if (given == 0) continue; // nothing of the image lives here
        buffer.resize(piece.length);
        // The piece is read whole, gaps included; the comparison below skips the gaps.
        if (!ReadPiece(piece.adr, buffer)) {
            Failed(report, piece.adr);
            return report;
        }
        for (std::uint32_t k = 0; k < piece.length; ++k) {
            const std::uint32_t i = first + k;
            if (!range.given[i] || range.bytes[i] == buffer[k]) continue;
            // A mismatch does not end the job: the outcome stays Done, and callers must look at
            // `differences` too.
            ++report.differences;
            if (report.firstDifferences.size() < kListedDifferences) {
                report.firstDifferences.push_back({range.start + i, range.bytes[i], buffer[k]});
            }
        }
        report.done += given;
        if (progress && !progress(report.done) && report.done < report.total) {
            report.outcome = JobOutcome::Cancelled;
            report.stoppedAt = piece.adr + piece.length;
            return report;
        }
    }
    report.stoppedAt = range.start + range.Length();
    return report;
}

JobReport Programmer::Fill(std::uint32_t start, std::uint32_t length, std::uint8_t value,
                           const ProgressFn& progress) {
    // Checked here as well as in Write, so that an impossible length throws before a buffer of
    // that size is allocated.
    CheckRange(start, length);
    return Write(ChipRange::Whole(start, std::vector<std::uint8_t>(length, value)), progress);
}

} // namespace kestrin::eeprom
