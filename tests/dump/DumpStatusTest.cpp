// The dump window's status line texts: silent devices, edits that were not written, and the
// one line a finished Load or Save leaves.
#include "dump/DumpStatus.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kestrin::dump {
namespace {

// The addresses come out in ascending order whatever order the call lists them in: A4, A2 gives
// "A2, A4". An empty list gives an empty text, with no "no acknowledge" after it.
TEST(DumpStatus, NamesTheDevicesThatDoNotAcknowledge) {
    EXPECT_EQ(SilentDevicesText({}), "");
    EXPECT_EQ(SilentDevicesText({0xA0}), "A0: no acknowledge");
    EXPECT_EQ(SilentDevicesText({0xA4, 0xA2}), "A2, A4: no acknowledge");
    // Four addresses at most are named and the rest only counted: six devices give four names and
    // 6 - 4 = 2 more.
    EXPECT_EQ(SilentDevicesText({0xA2, 0xA4, 0xA6, 0xA8, 0xAA, 0xAC}),
              "A2, A4, A6, A8 and 2 more: no acknowledge");
    // Address 0 is a device like the others, padded to two digits, and does not count as "no
    // device".
    EXPECT_EQ(SilentDevicesText({0x00}), "00: no acknowledge");
}

// The byte address has at least two hex digits and grows with its value, so 05 and 7FFF both show
// without cutting.
TEST(DumpStatus, SaysAnEditWasNotWritten) {
    EXPECT_EQ(EditNotWrittenText(0x50, 0x12), "50: no acknowledge, byte 12 not written");
    EXPECT_EQ(EditNotWrittenText(0xAE, 0x7FFF), "AE: no acknowledge, byte 7FFF not written");
    // Here the byte did go out, so the text must not claim that it was not written; only the
    // chip's later answer is missing.
    EXPECT_EQ(EditUnfinishedText(0xA0, 0x05),
              "A0: byte 05 sent, but the chip did not answer again within 500 ms");
}

struct JobCase {
    const char* name;
    ByteJob job;
    const char* text;
};

// GoogleTest finds this overload by the argument's namespace and prints the name in place of the
// struct's raw bytes.
void PrintTo(const JobCase& c, std::ostream* out) {
    *out << c.name;
}

class JobTexts : public ::testing::TestWithParam<JobCase> {};

TEST_P(JobTexts, SayWhatTheJobDidInOneLine) {
    EXPECT_EQ(ByteJobText(GetParam().job), GetParam().text);
}

using Kind = ByteJob::Kind;

// After the file name come the bytes done, the bytes in all, those not acknowledged, and the
// device address. Done below total means stopped (12 of 64). When the unacknowledged count equals
// the total, the whole job met a silent device, while 3 of 64 only adds a remark. The last flag,
// set in one case, takes the place of the device address in the text.
INSTANTIATE_TEST_SUITE_P(
    DumpStatus, JobTexts,
    ::testing::Values(
        JobCase{"Loaded", {Kind::Load, "ten.bin", 10, 10, 0, 0xA0}, "Loaded 10 bytes from ten.bin"},
        JobCase{"LoadedOne", {Kind::Load, "one.bin", 1, 1, 0, 0xA0}, "Loaded 1 byte from one.bin"},
        JobCase{"LoadStopped",
                {Kind::Load, "x.bin", 12, 64, 0, 0xA0},
                "Load stopped after 12 of 64 bytes from x.bin"},
        JobCase{"LoadToASilentDevice",
                {Kind::Load, "x.bin", 64, 64, 64, 0x50},
                "50: no acknowledge, nothing of x.bin written"},
        JobCase{"LoadPartlyUnanswered",
                {Kind::Load, "x.bin", 64, 64, 3, 0xA0},
                "Loaded 64 bytes from x.bin; 3 not acknowledged"},
        JobCase{"Saved", {Kind::Save, "s.bin", 256, 256, 0, 0xA0}, "Saved 256 bytes to s.bin"},
        JobCase{"SaveStopped",
                {Kind::Save, "s.bin", 100, 256, 0, 0xA0},
                "Save stopped after 100 of 256 bytes, kept in s.bin"},
        JobCase{"SaveFromASilentDevice",
                {Kind::Save, "s.bin", 256, 256, 256, 0x50},
                "Saved 256 bytes to s.bin, all FF: 50 did not acknowledge"},
        JobCase{"SavePartlyUnanswered",
                {Kind::Save, "s.bin", 256, 256, 16, 0xA0},
                "Saved 256 bytes to s.bin; 16 not acknowledged, saved as FF"},
        JobCase{"SaveWithoutADevice",
                {Kind::Save, "blank.bin", 128, 128, 0, 0xFF, true},
                "Saved 128 bytes of FF to blank.bin: no device read yet"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrin::dump
