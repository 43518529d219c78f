// kestrin-cli's programmer commands end to end on a bench whose chips keep their contents in
// image files between runs, so one test can write with one command and check with the next.
#include "CliRun.h"
#include "cli/Interrupt.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using kestrin::testing::CliResult;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ChipCommands : public ::testing::Test {
  protected:
    ChipCommands() {
        bench = Path("bench.ini");
        // A 24C02 at A0, a 24C256 at A8, a write-protected 24C02 at A4, and a 24C02 at AC whose
        // upper half refuses data; nothing at A6.
        std::ofstream(bench) << "[Bench]\nLPT1=378\n"
                             << "[Device0]\nType=24C02\nAdr=A0\nImage=a0.bin\n"
                             << "[Device1]\nType=24C256\nAdr=A8\nImage=a8.bin\n"
                             << "[Device2]\nType=24C02\nAdr=A4\nImage=a4.bin\nWP=1\n"
                             << "[Device3]\nType=24C02\nAdr=AC\nImage=ac.bin\nNakFrom=80\n";
    }
    std::string Path(const std::string& name) {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    CliResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--sim", bench, "--delay", "0"});
        return kestrin::testing::Cli(std::move(args));
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    QTemporaryDir dir;
    std::string bench;
};

/// What a command said last on stderr, after the line that names the bench.
std::string Said(const CliResult& r) {
    std::string err = r.err;
    if (!err.empty() && err.back() == '\n') err.pop_back();
    const auto cut = err.rfind('\n');
    return (cut == std::string::npos ? err : err.substr(cut + 1)) + "\n";
}

std::string Pattern(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}

TEST_F(ChipCommands, ChipsListsTheCatalogue) {
    const auto r = Cli({"chips"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("24C1024   131072    256    16 bit       2\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("24C16       2048     16     8 bit       8\n"), std::string::npos)
        << r.out;
}

TEST_F(ChipCommands, WriteVerifiesThenReadGivesTheImageBackInEveryFormat) {
    const std::string image = Write("in.bin", Pattern(1000));
    auto r = Cli({"write", "--chip", "24c256", "--adr", "A8", "--start", "0x7C18", image});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Said(r), "1000 bytes written and verified\n");

    for (const char* name : {"back.hex", "back.s19", "back.srec", "back.bin"}) {
        SCOPED_TRACE(name);
        r = Cli({"read", "--chip", "24C256", "--adr", "A8", "--start", "0x7C18", "--size", "1000",
                 Path(name)});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Said(r), "1000 bytes read into " + Path(name) + "\n");
        r = Cli({"verify", "--chip", "24C256", "--adr", "A8", "--start",
                 std::string(name) == "back.bin" ? "0x7C18" : "0", Path(name)});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Said(r), "1000 bytes verified\n");
    }
    EXPECT_EQ(Slurp(Path("back.bin")), Pattern(1000));
    // The last byte of the 24C256 is reached.
    r = Cli({"read", "--chip", "24C256", "--adr", "A8", "--start", "0x7FFF", Path("last.bin")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Slurp(Path("last.bin")), Pattern(1000).substr(999));
}

TEST_F(ChipCommands, AVerifyThatFindsDifferencesExitsWithThree) {
    ASSERT_EQ(Cli({"erase", "--chip", "24C02", "--value", "00"}).code, 0);
    const auto r = Cli({"verify", "--chip", "24C02", Write("ff.bin", std::string(16, '\xFF'))});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(Said(r).substr(0, 64),
              "16 of 16 bytes differ: 0000 wanted FF read 00, 0001 wanted FF re");
}

TEST_F(ChipCommands, AWriteProtectedChipFailsItsVerify) {
    const auto r = Cli({"write", "--chip", "24C02", "--adr", "A4", Write("in.bin", Pattern(20))});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(Said(r).substr(0, 50), "20 bytes written, verify: 20 of 20 bytes differ: 0");
}

// A refused byte is not written, with or without the verify: the job stops there, says which
// device refused which byte and how much went in before it, and exits with 1.
TEST_F(ChipCommands, AByteTheChipRefusesEndsTheWrite) {
    const std::string image = Write("in.bin", Pattern(256));
    for (const char* verify : {"--no-verify", "--cut"}) {
        const auto r = Cli({"write", "--chip", "24C02", "--adr", "AC", verify, image});
        EXPECT_EQ(r.code, 1) << verify;
        EXPECT_EQ(Said(r), "Error: AC did not acknowledge byte 0080: 128 of 256 bytes written\n")
            << verify;
    }
    EXPECT_EQ(Slurp(Path("ac.bin")), Pattern(128) + std::string(128, '\xFF'));
    const auto erase = Cli({"erase", "--chip", "24C02", "--adr", "AC", "--start", "0x7E"});
    EXPECT_EQ(erase.code, 1);
    EXPECT_EQ(Said(erase), "Error: AC did not acknowledge byte 0080: 2 of 130 bytes written\n");
}

TEST_F(ChipCommands, ADeviceThatDoesNotAnswerIsAnErrorAndLeavesNoFile) {
    auto r = Cli({"read", "--chip", "24C02", "--adr", "A6", Path("none.bin")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Said(r), "Error: no answer from A6 at 0000: 0 of 256 bytes read, no file written\n");
    EXPECT_FALSE(std::filesystem::exists(Path("none.bin")));
    r = Cli({"write", "--chip", "24C02", "--adr", "A6", Write("in.bin", Pattern(8))});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Said(r), "Error: no answer from A6 at 0000: 0 of 8 bytes written\n");
    // The byte-by-byte commands say so too, instead of a dump of FF.
    r = Cli({"dump", "--adr", "A6", "--size", "16"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Said(r), "Error: no answer from A6 at address 0000\n");
    r = Cli({"load", "--adr", "A6", "--size", "16", Path("in.bin")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Said(r), "Error: no answer from A6 at address 0000: wrote 0 bytes\n");
}

// An output that cannot be written is found before the chip is read: no transfer at all (the
// trace, which the session starts, is never made), and the message names the file.
TEST_F(ChipCommands, ReadChecksItsOutputBeforeTheFirstTransfer) {
    const std::string out = Path("missing/whole.bin");
    const std::string trace = Path("read.vcd");
    const auto r = kestrin::testing::Cli({"--sim", bench, "--delay", "0", "--trace", trace, "read",
                                          "--chip", "24C256", "--adr", "A8", out});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(Said(r).find("Cannot write file \"" + out + "\""), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(trace)) << "the chip was read first";
}

TEST_F(ChipCommands, ABadImageIsRefusedBeforeTheChipIsTouched) {
    ASSERT_EQ(Cli({"erase", "--chip", "24C02", "--value", "11"}).code, 0);
    const std::string bad = Write("bad.hex", ":0100000041BE\n:0100010042BF\n:00000001FF\n");
    auto r = Cli({"write", "--chip", "24C02", bad});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(Said(r), "Error: " + bad + ":2: checksum BF, should be BC\n");
    r = Cli({"write", "--chip", "24C02", Write("big.bin", Pattern(300))});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(Said(r), "Error: \"" + Path("big.bin") +
                           "\" holds 300 bytes, more than the 256 bytes from 0000 to the end of "
                           "the 24C02\n");
    r = Cli({"erase", "--chip", "24C02", "--start", "0xF0", "--size", "17"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(Slurp(Path("a0.bin")), std::string(256, '\x11'));
    // Asked for, the long image is cut to the chip.
    r = Cli({"write", "--chip", "24C02", "--cut", Path("big.bin")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Slurp(Path("a0.bin")), Pattern(256));
}

TEST_F(ChipCommands, LoadSaysWhenItsSizeCutTheFile) {
    const auto r = Cli({"load", "--size", "16", Write("in.bin", Pattern(20))});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Said(r),
              "wrote 16 bytes (the first 16 of the 20 bytes in the file, as --size says)\n");
    EXPECT_EQ(Slurp(Path("a0.bin")), Pattern(16) + std::string(240, '\xFF'));
}

// load checks each byte: a refused one, or a block whose device is absent (nothing at A2 here,
// the second block of a 24C02 read as 8-bit addresses), ends it with the count so far.
TEST_F(ChipCommands, LoadStopsAtTheFirstByteThatDidNotGoIn) {
    const std::string image = Write("in.bin", Pattern(300));
    auto r = Cli({"load", "--adr", "AC", "--size", "256", image});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Said(r), "Error: AC did not acknowledge byte 0080: wrote 128 bytes\n");
    EXPECT_EQ(Slurp(Path("ac.bin")), Pattern(128) + std::string(128, '\xFF'));
    r = Cli({"load", "--size", "300", image});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Said(r), "Error: no answer from A2 at address 0100: wrote 256 bytes\n");
    EXPECT_EQ(Slurp(Path("a0.bin")), Pattern(256));
}

// Without --size the whole file goes in; one that load cannot take whole is refused unwritten.
TEST_F(ChipCommands, LoadWithoutASizeWritesTheWholeFile) {
    auto r = Cli({"load", "--adr", "A8", "--type", "16", Write("in.bin", Pattern(300))});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Said(r), "wrote 300 bytes\n");
    EXPECT_EQ(Slurp(Path("a8.bin")).substr(0, 301), Pattern(300) + "\xFF");
    const std::string big = Write("big.bin", Pattern(32768));
    r = Cli({"load", "--adr", "A8", "--type", "16", big});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(Said(r), "Error: \"" + big +
                           "\" holds 32768 bytes, more than load writes (32767): give --size to "
                           "write its first bytes, or use write --chip\n");
    EXPECT_EQ(Slurp(Path("a8.bin")).substr(300, 1), "\xFF");
}

// A HEX or S-record file given to load goes in by its records, never as its text; one whose
// data lies past the load's size is refused before anything is written.
TEST_F(ChipCommands, LoadReadsRecordImagesAsImages) {
    ASSERT_EQ(Cli({"erase", "--chip", "24C02", "--value", "11"}).code, 0);
    auto r = Cli({"load", Write("gaps.hex", ":0100000041BE\n:0100020042BB\n:00000001FF\n")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Said(r), "wrote 2 bytes\n");
    EXPECT_EQ(Slurp(Path("a0.bin")).substr(0, 4), "\x41\x11\x42\x11");
    const std::string far = Write("far.s19", "S104001043A8\nS9030000FC\n"); // 43 at 0010
    r = Cli({"load", "--size", "16", far});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(Said(r), "Error: \"" + far +
                           "\" holds data up to address 0010, past the 16 bytes of this load\n");
    EXPECT_EQ(Slurp(Path("a0.bin")).substr(16, 1), "\x11");
}

TEST_F(ChipCommands, GapsStayUnlessAFillIsAskedFor) {
    ASSERT_EQ(Cli({"erase", "--chip", "24C02", "--value", "11"}).code, 0);
    // 41 at 0000 and 42 at 0002, nothing at 0001.
    const std::string gaps = Write("gaps.hex", ":0100000041BE\n:0100020042BB\n:00000001FF\n");
    ASSERT_EQ(Cli({"write", "--chip", "24C02", gaps}).code, 0);
    EXPECT_EQ(Slurp(Path("a0.bin")).substr(0, 4), "\x41\x11\x42\x11");
    ASSERT_EQ(Cli({"write", "--chip", "24C02", "--fill", "00", gaps}).code, 0);
    EXPECT_EQ(Slurp(Path("a0.bin")).substr(0, 4), std::string("\x41\x00\x42\x00", 4));
}

TEST_F(ChipCommands, CtrlCStopsAfterTheCurrentPageAndSaysHowFar) {
    kestrin::cli::RequestInterrupt(); // as if Ctrl-C came during the first page
    const auto r = Cli({"write", "--chip", "24C02", Write("in.bin", Pattern(64))});
    kestrin::cli::ClearInterrupt();
    EXPECT_EQ(r.code, 130);
    EXPECT_EQ(Said(r), "interrupted: stopped at 0008: 8 of 64 bytes written\n");
    EXPECT_EQ(Slurp(Path("a0.bin")), Pattern(8) + std::string(248, '\xFF'));
}

TEST_F(ChipCommands, UsageMistakesCostNoBus) {
    EXPECT_EQ(Cli({"read", "--chip", "24C03", Path("x.bin")}).code, 2);
    EXPECT_EQ(Cli({"read", "--chip", "24C16", "--adr", "A2", Path("x.bin")}).code, 2);
    EXPECT_EQ(Cli({"read", "--chip", "24C02", Path("x.dat")}).code, 2);
    EXPECT_EQ(Cli({"erase", "--chip", "24C02", "--value", "100"}).code, 2);
    EXPECT_EQ(Cli({"read", Path("x.bin")}).code, 2); // --chip is required
    const auto help = Cli({"--help"});
    EXPECT_NE(help.out.find("3  a verify found bytes that differ"), std::string::npos) << help.out;
}

} // namespace
