/*
 * Turns job reports into single lines of text. DescribeJob words one job by its outcome,
 * DescribeDifferences words the mismatches of a verify, and DescribeWriteAndVerify chooses between
 * them according to which of the two jobs fell short. Nothing here touches the bus; the text rests
 * on the report and the chip's address format.
 */
#include "eeprom/JobText.h"

#include "eeprom/ImagePlacement.h"
#include "eeprom/RecordText.h"
#include "platform/Conversion.h"

namespace kestrin::eeprom {

namespace {

std::string Bytes(std::uint32_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// The plural follows the total, not the count done: "1 of 4096 bytes written".
std::string HowFar(const JobReport& report, const std::string& verb) {
    return std::to_string(report.done) + " of " + Bytes(report.total) + " " + verb;
}

} // namespace

std::string DescribeJob(const chips::ChipInfo& chip, const JobReport& report,
                        const std::string& verb) {
    const std::string at = ChipAddressText(chip, report.stoppedAt);
    const std::string device = platform::UpperHex(report.deviceAdr, 2);
    switch (report.outcome) {
    case JobOutcome::Done:
        return Bytes(report.done) + " " + verb;
    case JobOutcome::Cancelled:
        return "stopped at " + at + ": " + HowFar(report, verb);
    case JobOutcome::NoAnswer:
        return "no answer from " + device + " at " + at + ": " + HowFar(report, verb);
    case JobOutcome::BusFault:
        return "bus check failed (" + report.busState + ") at " + at + ": " + HowFar(report, verb);
    case JobOutcome::WriteTimeout:
        return "the chip at " + device + " did not finish writing " + at + " within " +
               std::to_string(kWriteCycleTimeoutMs) + " ms: " + HowFar(report, verb);
    case JobOutcome::DataRefused:
        return device + " did not acknowledge byte " + at + ": " + HowFar(report, verb);
    case JobOutcome::ClockHeld:
        return "SCL held low past the stretch limit at " + at + ": " + HowFar(report, verb);
    }
    // Reached only by a value outside the enum, since each outcome returns above.
    return {};
}

// The counts are of bytes compared, so gaps in the image are not part of "of 4096 bytes".
std::string DescribeDifferences(const chips::ChipInfo& chip, const JobReport& verify) {
    if (verify.differences == 0) return Bytes(verify.done) + " verified";
    std::string text = std::to_string(verify.differences) + " of " + Bytes(verify.done) +
                       (verify.differences == 1 ? " differs: " : " differ: ");
    for (std::size_t i = 0; i < verify.firstDifferences.size(); ++i) {
        const Difference& d = verify.firstDifferences[i];
        if (i > 0) text += ", ";
        text += ChipAddressText(chip, d.adr) + " wanted " + platform::UpperHex(d.wanted, 2) +
                " read " + platform::UpperHex(d.read, 2);
    }
    // The list is capped while the count is not: 9 differences show 8 entries and then ", ...".
    if (verify.differences > verify.firstDifferences.size()) text += ", ...";
    return text;
}

std::string DescribeWriteAndVerify(const chips::ChipInfo& chip, const JobReport& write,
                                   const JobReport& verify) {
    // Comes first because a verify report means nothing when the write before it did not complete.
    if (!write.Completed()) return DescribeJob(chip, write, "written");
    // A verify that found differences still counts as completed; this branch is for one that was
    // stopped or failed on the bus.
    if (!verify.Completed()) {
        return Bytes(write.done) +
               " written, then the verify failed: " + DescribeJob(chip, verify, "compared");
    }
    if (verify.differences == 0) return Bytes(write.done) + " written and verified";
    return Bytes(write.done) + " written, verify: " + DescribeDifferences(chip, verify);
}

} // namespace kestrin::eeprom
