// The HEX and S-record readers against files made by an independent tool (srec_cat), the bad
// records they must refuse with file, line and reason, and the writers read back by that tool.
#include "eeprom/ImageFile.h"
#include "eeprom/ImageError.h"
#include "eeprom/IntelHex.h"
#include "eeprom/SRecord.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

namespace kestrin::eeprom {
namespace {

// Feeds fixture images to ReadImageFile and compares the returned bytes and given flags with
// pattern.bin at the addresses each row lists. The table of bad records hands text straight to
// ReadIntelHex and ReadSRecord and compares the whole exception message. In the other direction,
// generated bytes go out through WriteImageFile, come back through ReadImageFile, and are then
// converted by srec_cat when it is installed. The remaining tests cover unreadable and endless
// files and the choice of a format from a name or an option. Fixtures are looked up under the
// folder that the build passes in as a macro.
const std::filesystem::path kImages = KESTRIN_EEPROM_IMAGES;

// Binary mode and istreambuf_iterator take the bytes unchanged, with no white space skipped. The
// stream is not checked, so an absent file gives an empty vector, which the caller's size check
// has to catch.
std::vector<std::uint8_t> Pattern() {
    std::ifstream in(kImages / "pattern.bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A run of pattern.bin's bytes that an image places at `adr`.
struct Piece {
    // Chip address of the run's first byte; offset below counts inside pattern.bin instead. In
    // {0xFFC0, 0, 300} the pattern's byte 64 therefore belongs at 0x10000.
    std::uint32_t adr;
    std::uint32_t offset;
    std::uint32_t length;
};

// The pieces must describe the image completely, because the test also fails on a byte that was
// given but is not listed here.
struct FixtureCase {
    const char* file;
    ImageFormat format;
    // Passed to the reader as the chip's size. The pattern.bin row gives 256 and still expects 300
    // bytes, so a raw file is not held to this limit while it is read; PlaceImage refuses or cuts
    // it later.
    std::uint32_t capacity;
    std::vector<Piece> pieces;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FixtureCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const FixtureCase& c, std::ostream* os) {
    *os << c.file;
}

class ReadsToolImages : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(ReadsToolImages, GivesExactlyTheToolsBytesAtTheirAddresses) {
    const FixtureCase& c = GetParam();
    const ImageBytes image = ReadImageFile(kImages / c.file, c.format, c.capacity);
    const auto pattern = Pattern();
    // An assertion, not an expectation, since the loop below indexes pattern up to offset 299.
    ASSERT_EQ(pattern.size(), 300u);
    // Starts with no address expected, at the size the reader returned, so that the comparison at
    // the end is about the flags and not about the length.
    std::vector<bool> expectGiven(image.given.size(), false);
    for (const Piece& p : c.pieces) {
        for (std::uint32_t i = 0; i < p.length; ++i) {
            const std::uint32_t adr = p.adr + i;
            // Stops the test before bytes[adr] is read for an address the image does not have.
            ASSERT_TRUE(image.Given(adr)) << "address " << std::hex << adr;
            EXPECT_EQ(image.bytes[adr], pattern[p.offset + i]) << "address " << std::hex << adr;
            // For gaps.hex this marks 0 to 15 and 32 to 63. Addresses 16 to 31 stay false, so a
            // reader that filled the gap and called it given would fail.
            expectGiven[adr] = true;
        }
    }
    EXPECT_EQ(image.given, expectGiven); // and nothing else
}

// The rows at 0xFFC0 put 64 bytes below the 64 KB boundary and 236 above it, ending at 0x100EB, so
// they need addresses wider than 16 bits. The rows at 0x100 end at 0x22B.
INSTANTIATE_TEST_SUITE_P(
    Srecord, ReadsToolImages,
    ::testing::Values(
        FixtureCase{"pattern.hex", ImageFormat::IntelHex, 32768, {{0x100, 0, 300}}},
        FixtureCase{"above64k.hex", ImageFormat::IntelHex, 131072, {{0xFFC0, 0, 300}}},
        FixtureCase{"segment.hex", ImageFormat::IntelHex, 131072, {{0xFFC0, 0, 300}}},
        FixtureCase{"start05.hex", ImageFormat::IntelHex, 131072, {{0xFFC0, 0, 300}}},
        FixtureCase{"gaps.hex", ImageFormat::IntelHex, 256, {{0, 0, 16}, {32, 32, 32}}},
        FixtureCase{"pattern.s19", ImageFormat::S19, 32768, {{0x100, 0, 300}}},
        FixtureCase{"above64k.s28", ImageFormat::SRecord, 131072, {{0xFFC0, 0, 300}}},
        FixtureCase{"pattern.s37", ImageFormat::S37, 32768, {{0x100, 0, 300}}},
        FixtureCase{"gaps.srec", ImageFormat::SRecord, 256, {{0, 0, 16}, {32, 32, 32}}},
        FixtureCase{"pattern.bin", ImageFormat::Binary, 256, {{0, 0, 300}}}),
    [](const auto& info) {
        std::string name = info.param.file;
        // GoogleTest accepts only letters, digits and underscores in these names. The extension is
        // kept, as in pattern_hex and pattern_s19, because the names must also be unique.
        for (char& ch : name)
            if (ch == '.') ch = '_';
        return name;
    });

TEST(ReadsToolImages, RefusesAToolImagePastASmallerChip) {
    // pattern.hex ends at 022B: a 24C08 (1024 bytes) holds it, a 24C02 does not.
    EXPECT_NO_THROW(ReadImageFile(kImages / "pattern.hex", ImageFormat::IntelHex, 1024));
    try {
        ReadImageFile(kImages / "pattern.hex", ImageFormat::IntelHex, 256);
        FAIL() << "accepted";
    } catch (const ImageError& e) {
        // The message is searched, not compared whole, as the folder in front of the file name
        // depends on the build. Address 0100 is the image's first byte, so the refusal comes at
        // the first byte that does not fit.
        EXPECT_NE(std::string(e.what()).find("pattern.hex:2: address 0100 is past the chip's end "
                                             "(256 bytes)"),
                  std::string::npos)
            << e.what();
    }
}

TEST(ReadsToolImages, SegmentOffsetsWrapInsideTheirSegmentLinearOnesRunOn) {
    // As srec_cat reads them: after a type 02 record the 16-bit offset wraps inside its 64 KB
    // segment; after a type 04 record (or none) the address runs on past the 64 KB boundary.
    const auto bytesAt = [](const ImageBytes& image, std::vector<std::uint32_t> adrs) {
        // Ints leave room for -1 beside the byte values 0 to 255, so an address that was not given
        // cannot pass as a byte of zero.
        std::vector<int> values;
        for (std::uint32_t adr : adrs)
            values.push_back(image.Given(adr) ? image.bytes[adr] : -1);
        return values;
    };
    // Segment 1000 is multiplied by 16, which gives base 0x10000. Offsets FFFE and FFFF land at
    // 0x1FFFE and 0x1FFFF, then the offset returns to 0 and the last two bytes land at 0x10000 and
    // 0x10001.
    const ImageBytes segment =
        ReadIntelHex(":020000021000EC\n:04FFFE0041424344F5\n:00000001FF\n", "img", 0x20000);
    EXPECT_EQ(bytesAt(segment, {0x1FFFE, 0x1FFFF, 0x10000, 0x10001}),
              (std::vector<int>{0x41, 0x42, 0x43, 0x44}));
    // With upper half 0000 the same data record starts at 0xFFFE, and its third byte goes on to
    // 0x10000 instead of back to 0.
    const ImageBytes linear =
        ReadIntelHex(":020000040000FA\n:04FFFE0041424344F5\n:00000001FF\n", "img", 0x20000);
    EXPECT_EQ(bytesAt(linear, {0xFFFE, 0xFFFF, 0x10000, 0x10001}),
              (std::vector<int>{0x41, 0x42, 0x43, 0x44}));
}

struct BadCase {
    const char* name;
    bool hex; ///< Intel HEX, else S-record
    const char* text;
    // Compared as a whole, so each text must reach its intended fault before any other. In
    // HexChecksum the second record sums to 01+00+01+00+42 = 44, whose two's complement is BC. In
    // SrecChecksum 04+00+01+42 = 47, whose complement is B8.
    const char* error;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name << ": " << c.text;
}

class RefusesBadRecord : public ::testing::TestWithParam<BadCase> {};

TEST_P(RefusesBadRecord, WithFileLineAndReason) {
    const BadCase& c = GetParam();
    try {
        // Both readers get a chip of 256 bytes, so 0100 is the first address past the end, and
        // "img" is the name that the messages start with.
        if (c.hex) {
            ReadIntelHex(c.text, "img", 256);
        } else {
            ReadSRecord(c.text, "img", 256);
        }
        // Reached when the reader took the bad text. An exception of another type is not caught
        // here and fails the test as well.
        FAIL() << "accepted";
    } catch (const ImageError& e) {
        EXPECT_EQ(std::string(e.what()), c.error);
    }
}

// ":0100000041BE" is one byte 41 at 0000 with its right checksum; "S104000041BA" the same.
INSTANTIATE_TEST_SUITE_P(
    Records, RefusesBadRecord,
    ::testing::Values(
        BadCase{"HexChecksum", true, ":0100000041BE\n:0100010042BF\n:00000001FF\n",
                "img:2: checksum BF, should be BC"},
        BadCase{"HexLengthLong", true, ":0100000041BE\n:0200010042BB\n:00000001FF\n",
                "img:2: record length 2 but 1 data bytes"},
        BadCase{"HexLengthShort", true, ":00000000410000\n",
                "img:1: record length 0 but 2 data bytes"},
        BadCase{"HexNotHex", true, ":0100000041BE\n:01000100G2BC\n",
                "img:2: 'G' is not a hex digit"},
        BadCase{"HexOddDigits", true, ":0100000041B\n", "img:1: odd number of hex digits"},
        BadCase{"HexNoColon", true, "0100000041BE\n", "img:1: a record must start with ':'"},
        BadCase{"HexPastChip", true, ":0100000041BE\n\n:0101000041BD\n:00000001FF\n",
                "img:3: address 0100 is past the chip's end (256 bytes)"},
        BadCase{"HexPastChipByBase", true, ":020000040001F9\n:0100000041BE\n:00000001FF\n",
                "img:2: address 10000 is past the chip's end (256 bytes)"},
        BadCase{"HexUnknownType", true, ":0100000641B8\n", "img:1: unknown record type 06"},
        BadCase{"HexBaseLength", true, ":0100000401FA\n",
                "img:1: a type 04 record holds 2 bytes, not 1"},
        BadCase{"HexGivenTwice", true, ":0100000041BE\n:0100000042BD\n:00000001FF\n",
                "img:2: address 0000 is given twice"},
        BadCase{"HexNoEnd", true, ":0100000041BE\n",
                "img: no end-of-file record (:00000001FF); the file may be cut short"},
        // srec_cat stops at the end record; data after it would be lost while the job says
        // it wrote the file.
        BadCase{"HexDataAfterTheEnd", true, ":0100000041BE\n:00000001FF\n\n:0100010042BC\n",
                "img:4: a data record after the end-of-file record of line 2"},
        BadCase{"SrecChecksum", false, "S104000041BA\nS104000142BB\n",
                "img:2: checksum BB, should be B8"},
        BadCase{"SrecCountLong", false, "S105000041BA\n",
                "img:1: record count 5 but 4 bytes follow"},
        BadCase{"SrecNotHex", false, "S1040000x1BA\n", "img:1: 'x' is not a hex digit"},
        BadCase{"SrecPastChip", false, "S104000041BA\nS104010041B9\n",
                "img:2: address 0100 is past the chip's end (256 bytes)"},
        BadCase{"SrecUnknownType", false, "S404000041BA\n", "img:1: unknown record type S4"},
        BadCase{"SrecNoS", false, "X104000041BA\n",
                "img:1: a record must start with 'S' and its type digit"},
        // srec_cat reads data after S9 with a warning: refused here, naming the line.
        BadCase{"SrecDataAfterTheTermination", false, "S104000041BA\nS9030000FC\nS104000142B8\n",
                "img:3: a data record after the termination record of line 2"},
        BadCase{"SrecDataAfterS7", false, "S3060000000041B8\nS70500000000FA\ns205000001427B7\n",
                "img:3: a data record after the termination record of line 2"},
        BadCase{"SrecCountRecord", false, "S104000041BA\nS5030002FA\n",
                "img:2: the count record says 2 data records, 1 came before it"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadsToolImages, WhatFollowsTheEndWithoutDataIsNoFault) {
    // A tool's trailer after the end record (a DOS end-of-file byte, a second S9) carries
    // nothing for the chip.
    EXPECT_EQ(ReadIntelHex(":0100000041BE\n:00000001FF\n\x1A\n", "img", 256).bytes,
              std::vector<std::uint8_t>{0x41});
    // The comparison with a single byte also shows that bytes ends after the highest address given
    // and is not padded to the chip's 256.
    EXPECT_EQ(ReadSRecord("S104000041BA\nS9030000FC\nS9030000FC\n", "img", 256).bytes,
              std::vector<std::uint8_t>{0x41});
}

TEST(SRecordWriter, RefusesARangeItsAddressesCannotHold) {
    // 32 bytes from 0xFFF0 would end at 0x1000F, beyond a 16-bit address. From 0xFFE0 the last
    // byte is at 0xFFFF, which just fits.
    const std::vector<std::uint8_t> bytes(32, 0x55);
    EXPECT_THROW(WriteSRecord(0xFFF0, bytes, ImageFormat::S19), ImageError);
    EXPECT_NO_THROW(WriteSRecord(0xFFE0, bytes, ImageFormat::S19));
    // With the format left open, the writer moves to 24-bit addresses instead of refusing. The
    // newline in the search makes sure that S2 begins a record.
    EXPECT_NE(WriteSRecord(0xFFF0, bytes, ImageFormat::SRecord).find("\nS2"), std::string::npos);
}

struct WriteCase {
    const char* name;
    ImageFormat format;
    const char* toolFormat; ///< srec_cat's name for it
    std::uint32_t start;
    std::uint32_t length;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class WrittenImage : public ::testing::TestWithParam<WriteCase> {};

// The fixed seed gives the same bytes in every run, starting with 0x53. The unsigned product wraps
// by definition, and the byte comes from bits 16 to 23 because the low bits of such a generator
// repeat after short periods.
std::vector<std::uint8_t> Bytes(std::uint32_t length) {
    std::vector<std::uint8_t> bytes(length);
    std::uint32_t seed = 3;
    for (auto& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return bytes;
}

TEST_P(WrittenImage, ReadsBackThroughOurReaderAndTheTool) {
    const WriteCase& c = GetParam();
    const auto bytes = Bytes(c.length);
    // The folder is removed when dir goes out of scope, also when an assertion or the skip leaves
    // the test early.
    QTemporaryDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "out.img";
    WriteImageFile(file, c.format, c.start, bytes);

    const ImageBytes back = ReadImageFile(file, c.format, 0x20000);
    // The vector is indexed by chip address from 0, so it includes the unused addresses below
    // start. SrecAuto ends at exactly 0x20000, the capacity given to the reader.
    ASSERT_EQ(back.bytes.size(), c.start + c.length);
    for (std::uint32_t i = 0; i < c.length; ++i) {
        ASSERT_TRUE(back.Given(c.start + i));
        ASSERT_EQ(back.bytes[c.start + i], bytes[i]);
    }
    // The first operand keeps start - 1 from wrapping round to 0xFFFFFFFF when the image begins at
    // 0.
    EXPECT_FALSE(c.start > 0 && back.Given(c.start - 1));

    const QString tool = QStandardPaths::findExecutable(QStringLiteral("srec_cat"));
    // Skipping comes after our own reader's checks, so those run on a machine without the tool
    // too.
    if (tool.isEmpty()) GTEST_SKIP() << "srec_cat (Debian's srecord) is not installed";
    const QString binary = dir.filePath(QStringLiteral("tool.bin"));
    QProcess process;
    // A raw file has no addresses, so the image is moved down to 0 first. For start 0x35 the
    // offset is -53; unshifted, the output would carry 53 bytes in front of the data.
    process.start(tool, {QString::fromStdString(file.string()), QString::fromLatin1(c.toolFormat),
                         QStringLiteral("-offset"), QStringLiteral("-%1").arg(c.start),
                         QStringLiteral("-o"), binary, QStringLiteral("-binary")});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    std::ifstream in(binary.toStdString(), std::ios::binary);
    const std::vector<std::uint8_t> tool_bytes{std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>()};
    // Whole vectors are compared, so extra bytes at the end of the tool's output fail as well as
    // wrong ones.
    EXPECT_EQ(tool_bytes, bytes);
}

// HexOddEnd covers 0x35 to 0x59, so neither end is on a 16-byte boundary. HexAcross64K, S28 and
// SrecAuto reach past 0xFFFF and need the wider addresses.
INSTANTIATE_TEST_SUITE_P(
    Formats, WrittenImage,
    ::testing::Values(WriteCase{"HexSmall", ImageFormat::IntelHex, "-intel", 0, 256},
                      WriteCase{"HexAcross64K", ImageFormat::IntelHex, "-intel", 0xFF00, 0x300},
                      WriteCase{"HexOddEnd", ImageFormat::IntelHex, "-intel", 0x35, 37},
                      WriteCase{"S19", ImageFormat::S19, "-motorola", 0x10, 300},
                      WriteCase{"S28", ImageFormat::S28, "-motorola", 0xFFF0, 0x200},
                      WriteCase{"S37", ImageFormat::S37, "-motorola", 0, 100},
                      WriteCase{"SrecAuto", ImageFormat::SRecord, "-motorola", 0x1FF00, 0x100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageFile, ReadErrorsNameTheFile) {
    QTemporaryDir dir;
    // A name in a folder just created, so nothing can exist there.
    const std::filesystem::path missing =
        std::filesystem::path(dir.path().toStdString()) / "no.hex";
    try {
        ReadImageFile(missing, ImageFormat::IntelHex, 256);
        FAIL() << "accepted";
    } catch (const ImageError& e) {
        EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
    }
}

TEST(ImageFile, AnEndlessSourceIsRefusedNotReadIntoMemory) {
    // A device or a pipe has no size to check beforehand; it must stop at the image limit.
    try {
        ReadImageFile("/dev/zero", ImageFormat::Binary, 256);
        FAIL() << "accepted";
    } catch (const ImageError& e) {
        EXPECT_NE(std::string(e.what()).find("far too large for an EEPROM image"),
                  std::string::npos)
            << e.what();
    }
}

TEST(ImageFormatChoice, ByExtensionOrOption) {
    // Upper case shows that the extension is matched without regard to case; the "HEX" option
    // further down shows the same for the option.
    EXPECT_EQ(ChooseFormat("a.BIN", ""), ImageFormat::Binary);
    EXPECT_EQ(ChooseFormat("a.ihx", ""), ImageFormat::IntelHex);
    EXPECT_EQ(ChooseFormat("a.hex", ""), ImageFormat::IntelHex);
    EXPECT_EQ(ChooseFormat("a.s19", ""), ImageFormat::S19);
    EXPECT_EQ(ChooseFormat("a.s28", ""), ImageFormat::S28);
    EXPECT_EQ(ChooseFormat("a.s37", ""), ImageFormat::S37);
    EXPECT_EQ(ChooseFormat("a.mot", ""), ImageFormat::SRecord);
    EXPECT_EQ(ChooseFormat("a.srec", ""), ImageFormat::SRecord);
    EXPECT_EQ(ChooseFormat("a.dat", "HEX"), ImageFormat::IntelHex);
    // The option wins over the extension.
    EXPECT_EQ(ChooseFormat("a.hex", "bin"), ImageFormat::Binary);
    EXPECT_THROW(ChooseFormat("a.dat", ""), ImageError);
    // An unknown option is refused even though the extension would have given an answer, so a
    // mistyped option does not fall back silently.
    EXPECT_THROW(ChooseFormat("a.bin", "elf"), ImageError);
}

} // namespace
} // namespace kestrin::eeprom
