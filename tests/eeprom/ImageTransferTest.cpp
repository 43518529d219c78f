// Image files moved byte by byte: counts, limits, stopping, and file errors that name the file.
#include "eeprom/ImageTransfer.h"

#include "eeprom/ImageError.h"
#include "platform/AtomicFile.h"
#include "support/FileFaults.h"
#include "support/FileSizeLimit.h"
#include "support/ImageDir.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <vector>

namespace kestrin::eeprom {
namespace {

// Runs LoadImage and SaveImage on temporary files, with callbacks standing in for the chip.
// LoadImage passes each byte with its address to a writer, SaveImage asks a reader for each
// address, and an optional step callback receives the count so far and stops the job by returning
// false. GoogleTest builds a new fixture for each test, so the recorded writes start out empty.
// The parameterised suite at the end makes saves fail in different ways and checks that the old
// file and its folder stay as they were.
class ImageFiles : public ::testing::Test, protected testing::ImageDir {
  protected:
    // Address and byte in the order of the calls, so tests can check the sequence as well as the
    // content.
    std::vector<std::pair<std::int32_t, std::uint8_t>> writes;
    // Captures this and appends to writes above, so it must not be used after the fixture is gone.
    ByteWriter recordWrites = [this](std::int32_t adr, std::uint8_t b) {
        writes.emplace_back(adr, b);
    };
};

TEST_F(ImageFiles, ShortFileWritesOnlyItsBytes) {
    const auto file = WriteFile("ten.bin", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
    EXPECT_EQ(LoadImage(file, 128, recordWrites), 10);
    ASSERT_EQ(writes.size(), 10u);
    for (std::int32_t i = 0; i < 10; ++i) {
        // The bytes fall from 9 to 0 while the addresses rise, so a swapped pair or a reversed
        // order cannot pass.
        EXPECT_EQ(writes[static_cast<std::size_t>(i)],
                  (std::pair<std::int32_t, std::uint8_t>{i, static_cast<std::uint8_t>(9 - i)}));
    }
}

TEST_F(ImageFiles, LongFileWritesTheLimit) {
    const auto file = WriteFile("long.bin", std::vector<std::uint8_t>(300, 0x5A));
    // The result counts the bytes written, not the 300 in the file; the last one goes to address
    // 255.
    EXPECT_EQ(LoadImage(file, 256, recordWrites), 256);
    EXPECT_EQ(writes.back(), (std::pair<std::int32_t, std::uint8_t>{255, 0x5A}));
}

TEST_F(ImageFiles, EmptyFileWritesNothing) {
    const auto file = WriteFile("empty.bin", {});
    // An empty file is a finished job of 0 bytes, unlike a missing one, which throws.
    EXPECT_EQ(LoadImage(file, 128, recordWrites), 0);
    EXPECT_TRUE(writes.empty());
}

TEST_F(ImageFiles, StoppedLoadKeepsWhatWasWritten) {
    const auto file = WriteFile("stop.bin", std::vector<std::uint8_t>(50, 1));
    std::vector<std::int32_t> steps;
    // The step runs after its byte has been written. It returns false at 3, so three bytes are on
    // record and there is no call with 4.
    const auto written = LoadImage(file, 50, recordWrites, [&](std::int32_t done) {
        steps.push_back(done);
        return done < 3;
    });
    EXPECT_EQ(written, 3);
    EXPECT_EQ(writes.size(), 3u);
    EXPECT_EQ(steps, (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(ImageFiles, MissingFileIsAnErrorNamingIt) {
    const auto file = Path("missing.bin");
    try {
        LoadImage(file, 10, recordWrites);
        FAIL() << "no error";
    } catch (const ImageError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    EXPECT_TRUE(writes.empty());
}

TEST_F(ImageFiles, SaveWritesEveryByteInOrderAndEmptiesAnOldFile) {
    // The old file is longer than the 5 new bytes, so any of its tail left behind would show in
    // the comparison.
    const auto file = WriteFile("save.bin", std::vector<std::uint8_t>(100, 0xEE));
    std::vector<std::int32_t> asked;
    EXPECT_EQ(SaveImage(file, 5,
                        [&](std::int32_t adr) {
                            asked.push_back(adr);
                            return static_cast<std::uint8_t>(0x10 + adr);
                        }),
              5);
    // Every address is read once, in rising order.
    EXPECT_EQ(asked, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(FileBytes(file), (std::vector<std::uint8_t>{0x10, 0x11, 0x12, 0x13, 0x14}));
}

TEST_F(ImageFiles, StoppedSaveKeepsTheBytesSavedSoFar) {
    const auto file = Path("part.bin");
    // Stopping through the step callback is not a failure: the 4 bytes saved so far become the
    // file. A save that throws leaves the old file instead, as FailedSaves checks.
    const auto saved = SaveImage(
        file, 1000, [](std::int32_t adr) { return static_cast<std::uint8_t>(adr); },
        [](std::int32_t done) { return done < 4; });
    EXPECT_EQ(saved, 4);
    EXPECT_EQ(FileBytes(file), (std::vector<std::uint8_t>{0, 1, 2, 3}));
}

TEST_F(ImageFiles, SaveIntoMissingFolderIsAnErrorNamingTheFile) {
    const auto file = Path("no/such/folder/x.bin");
    int reads = 0;
    EXPECT_THROW(SaveImage(file, 3,
                           [&](std::int32_t) {
                               ++reads;
                               return std::uint8_t{0};
                           }),
                 ImageError);
    // The file error comes before the first read, so the device is not touched for a save that has
    // nowhere to go.
    EXPECT_EQ(reads, 0);
}

// A save that cannot finish: the error names the file and the system's reason, and the old
// image (32 KiB, as a 24C256 holds) is left exactly as it was, with no temporary file beside it.
struct FailedSave {
    const char* name;
    // Called once the old image exists and before the folder is listed, so a change of its mode
    // belongs to the starting state.
    std::function<void(const std::filesystem::path&)> prepare;
    std::function<void(const std::function<void()>&)> around; // runs the save under the fault
    // Supplies the new bytes; it may throw to play a device that fails.
    ByteReader read;
    // Looked for inside the message, so the text around it is free to differ.
    std::string reason;
    bool namesTheFile = true; // the device's own error is passed on as it is
};

void PrintTo(const FailedSave& c, std::ostream* os) {
    *os << c.name;
}

// ImageFiles is already a GoogleTest fixture, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class FailedSaves : public ImageFiles, public ::testing::WithParamInterface<FailedSave> {};

TEST_P(FailedSaves, LeaveTheOldImageWholeAndNameTheFileAndTheReason) {
    const auto file = WriteFile("old.bin", std::vector<std::uint8_t>(32768, 0x0D));
    GetParam().prepare(file);
    const auto namesBefore = testing::NamesIn(dir.path().toStdString());
    // Stays empty if the save unexpectedly succeeds, and the search for the reason then fails the
    // test.
    std::string message;
    // The exception is caught inside the callback, so it does not have to pass through the
    // function that sets up the fault. The file and folder are compared after that function has
    // returned.
    GetParam().around([&] {
        try {
            SaveImage(file, 32768, GetParam().read);
        } catch (const std::exception& e) {
            message = e.what();
        }
    });
    if (GetParam().namesTheFile) {
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    }
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    EXPECT_EQ(FileBytes(file), std::vector<std::uint8_t>(32768, 0x0D));
    EXPECT_EQ(testing::NamesIn(dir.path().toStdString()), namesBefore);
}

// Differs from the old image's 0x0D, so a single replaced byte would be noticed.
const ByteReader kNewBytes = [](std::int32_t) { return std::uint8_t{0x5A}; };
const auto kAsItIs = [](const std::function<void()>& save) { save(); };

// The rows fail at different points: in writing the file, on the old file's mode and in the
// reader. POSIX would let a rename replace a read-only file in a writable folder, so ReadOnlyFile
// pins down that mode 0444 itself makes the save refuse.
INSTANTIATE_TEST_SUITE_P(
    ImageFiles, FailedSaves,
    ::testing::Values(FailedSave{"FullDisk", [](const std::filesystem::path&) {},
                                 [](const std::function<void()>& save) {
                                     ASSERT_TRUE(testing::WithFileSizeLimit(1024, save));
                                 },
                                 kNewBytes, std::strerror(EFBIG)},
                      FailedSave{
                          "ReadOnlyFile",
                          [](const std::filesystem::path& file) { ::chmod(file.c_str(), 0444); },
                          kAsItIs, kNewBytes, platform::kReadOnlyReason},
                      FailedSave{"DeviceFailsHalfWay", [](const std::filesystem::path&) {}, kAsItIs,
                                 [](std::int32_t adr) -> std::uint8_t {
                                     // The first 1000 bytes, 0 to 999, have been delivered by now,
                                     // so the save fails with part of its data in hand.
                                     if (adr == 1000)
                                         throw std::runtime_error("the device stopped answering");
                                     return 0x5A;
                                 },
                                 "the device stopped answering", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrin::eeprom
