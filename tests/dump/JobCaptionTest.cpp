// The caption of the box that ends a programming job.
#include "dump/JobCaption.h"

#include <gtest/gtest.h>

#include <optional>

namespace kestrin::dump {
namespace {

using eeprom::JobOutcome;

// Runs JobCaption over a table of job results and compares the caption it returns. A case holds
// the report of the job itself and, where a verify followed a write, a second report. The cases
// pin "Verify" to a finished job with differences, "Kestrin" to a cancelled one and "Error" to a
// failed one. Where there is a second report, the first is Done and the caption follows the
// second.
eeprom::JobReport Report(JobOutcome outcome, std::uint32_t differences = 0) {
    eeprom::JobReport report;
    report.outcome = outcome;
    report.differences = differences;
    return report;
}

struct CaptionCase {
    const char* name;
    eeprom::JobReport first;
    // Empty when the job gave a single report; the test then passes a null pointer.
    std::optional<eeprom::JobReport> verify;
    const char* caption;
};

// GoogleTest finds this by argument-dependent lookup and prints the case with it, so it has to
// stay in the namespace of CaptionCase.
void PrintTo(const CaptionCase& c, std::ostream* os) {
    *os << c.name << " -> " << c.caption;
}

class JobCaptionTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(JobCaptionTest, SaysWhatKindOfNewsTheBoxBrings) {
    const CaptionCase& c = GetParam();
    EXPECT_EQ(JobCaption(c.first, c.verify ? &*c.verify : nullptr), c.caption);
}

// GoogleTest builds the test names from the first field, so each must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Jobs, JobCaptionTest,
    ::testing::Values(
        CaptionCase{"ReadDone", Report(JobOutcome::Done), {}, "Hex Dump for IIC-EEPROMs"},
        CaptionCase{"ReadCancelled", Report(JobOutcome::Cancelled), {}, "Kestrin"},
        CaptionCase{"ReadNoAnswer", Report(JobOutcome::NoAnswer), {}, "Error"},
        CaptionCase{"ReadBusFault", Report(JobOutcome::BusFault), {}, "Error"},
        CaptionCase{"VerifyEqual", Report(JobOutcome::Done), {}, "Hex Dump for IIC-EEPROMs"},
        CaptionCase{"VerifyDiffers", Report(JobOutcome::Done, 3), {}, "Verify"},
        CaptionCase{"VerifyCancelled", Report(JobOutcome::Cancelled), {}, "Kestrin"},
        CaptionCase{"WriteCancelled", Report(JobOutcome::Cancelled), {}, "Kestrin"},
        CaptionCase{"WriteTimedOut", Report(JobOutcome::WriteTimeout), {}, "Error"},
        CaptionCase{"WrittenAndVerified", Report(JobOutcome::Done), Report(JobOutcome::Done),
                    "Hex Dump for IIC-EEPROMs"},
        CaptionCase{"WrittenThenDiffers", Report(JobOutcome::Done), Report(JobOutcome::Done, 1),
                    "Verify"},
        CaptionCase{"WrittenThenVerifyCancelled", Report(JobOutcome::Done),
                    Report(JobOutcome::Cancelled), "Kestrin"},
        CaptionCase{"WrittenThenVerifyFailed", Report(JobOutcome::Done),
                    Report(JobOutcome::NoAnswer), "Error"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrin::dump
