// What kestrin-cli refuses to read or run: lines whose cut at 255 characters would change
// them, lines without end, texts that a NUL or Ctrl-Z ends, settings and bench files that are
// devices or pipes; and what a stop signal that cut nothing leaves.
#include "CliRun.h"
#include "cli/CliMain.h"
#include "cli/Interrupt.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using kestrin::testing::Cli;
using kestrin::testing::CliResult;

CliResult RunStdin(const std::string& input) {
    return Cli({"--sim", "--delay", "0", "run", "-"}, input);
}

const std::string k250Blanks(250, ' ');

TEST(CliInput, ALineWhoseCutWouldDropCommandsIsRefusedAndTheOthersRun) {
    // Cut at 255 characters, "61" would become 06 and go to the chip.
    const auto r =
        RunStdin("s A0 00" + k250Blanks + "61 p\ns 90 p\ns 42 p" + k250Blanks + "  ; note\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "s90+p \ns42-p \n");
    EXPECT_EQ(r.err, "Error: line 1: longer than 255 characters, with more than blanks or a "
                     "comment after the 255th; line skipped\n");
    const auto after = Cli({"--sim", "--delay", "0", "line", "s A0 00 s A1 x p"});
    EXPECT_EQ(after.out, "sA0+ 00+ sA1+ rFF-p \n") << "nothing was written";
}

TEST(CliInput, LineAndCompileRefuseSuchALineToo) {
    const std::string text = "s A0 00" + k250Blanks + "61 p";
    const auto line = Cli({"--sim", "--delay", "0", "line", text});
    EXPECT_EQ(line.code, 2);
    EXPECT_EQ(line.out, "");
    EXPECT_NE(line.err.find("line 1: longer than 255 characters"), std::string::npos) << line.err;
    const auto compile = Cli({"compile", text});
    EXPECT_EQ(compile.code, 2);
    EXPECT_EQ(compile.out, "");
    EXPECT_NE(compile.err.find("longer than 255 characters"), std::string::npos) << compile.err;
    EXPECT_EQ(Cli({"compile", "s A0 p" + std::string(300, ' ')}).code, 0);
}

TEST(CliInput, ALineOver64KiBIsRefusedAndTheNextLineRuns) {
    const auto r =
        RunStdin(std::string(70000, 'A') + "\ns 90 p\n" + std::string(65536, ' ') + "\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "s90+p \n");
    EXPECT_EQ(r.err, "Error: line 1: longer than 65536 bytes; line skipped\n");
}

// A NUL or Ctrl-Z ends the text, as in a command file; where more followed, that is said.
struct EndCase {
    const char* name;
    std::string input;
    std::string out;
    std::string err;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class EndMarks : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndMarks, EndTheRunAndAreSaidWhereTextFollowed) {
    const auto r = RunStdin(GetParam().input);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    CliInput, EndMarks,
    ::testing::Values(
        // The part of the line before the mark is a line, as in the window's memo.
        EndCase{"CtrlZBeforeMore",
                "s A0 p\ns 9\x1A"
                "0 p\ns 40 p\n",
                "sA0+p \ns09-p \n",
                "kestrin-cli: line 2: a Ctrl-Z (0x1A) ends the text of standard input; what "
                "follows it was not run\n"},
        EndCase{"NulAtALineStart", std::string("s A0 p\n\0s 90 p\n", 15), "sA0+p \n",
                "kestrin-cli: line 2: a NUL (0x00) ends the text of standard input; what "
                "follows it was not run\n"},
        // As a DOS editor ends a file: nothing was lost, nothing is said.
        EndCase{"CtrlZLast", "s A0 p\ns 90 p\n\x1A", "sA0+p \ns90+p \n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliInput, AFileRunsWithTheSameRules) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("c.iic").toStdString();
    std::ofstream(file, std::ios::binary) << "s A0 p\r\ns 9\x1A"
                                             "0 p\r\n";
    const auto r = Cli({"--sim", "--delay", "0", "run", file});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "sA0+p \ns09-p \n");
    EXPECT_EQ(r.err, "kestrin-cli: line 2: a Ctrl-Z (0x1A) ends the text of " + file +
                         "; what follows it was not run\n");
    EXPECT_EQ(Cli({"run", dir.path().toStdString()}).err,
              "Error: Cannot read file " + dir.path().toStdString() + ": it is a folder\n");
}

// A settings or a bench file is read whole: one that is a device or a pipe could be endless
// or wait for a writer forever.
TEST(CliInput, SettingsAndBenchFilesThatAreNoFilesAreRefused) {
    QTemporaryDir dir;
    const std::string fifo = dir.filePath("fifo").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.filePath("huge.ini").toStdString();
    std::ofstream(huge) << std::string(5 << 20, ';');
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases{
        {{"--ini", "/dev/zero", "profiles"},
         "Error: Cannot read the settings file /dev/zero: it is a device, not a file\n"},
        {{"--ini", fifo, "profiles"},
         "Error: Cannot read the settings file " + fifo +
             ": it is a pipe or a socket, not a file\n"},
        {{"--ini", huge, "profiles"},
         "Error: Cannot read the settings file " + huge +
             ": it holds more than 4194304 bytes, far more than such a file needs\n"},
        {{"--ini", kestrin::testing::kNoSettings, "--sim", "/dev/zero", "scan"},
         "Error: /dev/zero: cannot read the bench file: it is a device, not a file\n"},
        {{"--ini", kestrin::testing::kNoSettings, "--sim", fifo, "scan"},
         "Error: " + fifo + ": cannot read the bench file: it is a pipe or a socket, not a file\n"},
    };
    for (const Case& c : cases) {
        const auto r = kestrin::testing::RunKestrinCli(c.args);
        EXPECT_EQ(r.code, 2) << c.err;
        EXPECT_EQ(r.err, c.err);
    }
}

/// An input whose end comes together with a stop signal, as a signal that arrives once the
/// last line has been read.
class StopAtTheEnd final : public std::stringbuf {
  public:
    using std::stringbuf::stringbuf;

  protected:
    int_type underflow() override {
        const int_type c = std::stringbuf::underflow();
        if (traits_type::eq_int_type(c, traits_type::eof())) kestrin::cli::RequestInterrupt();
        return c;
    }
};

TEST(CliInput, AStopSignalAfterTheLastLineCutsNothingAndTheRunSucceeds) {
    StopAtTheEnd text("s A0 00 5A p\n");
    std::istream in(&text);
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<const char*> argv{
        "kestrin-cli", "--ini", kestrin::testing::kNoSettings.c_str(), "--sim", "--delay", "0",
        "run",         "-"};
    const int code = kestrin::cli::RunCli(static_cast<int>(argv.size()), argv.data(), in, out, err);
    const bool stopped = kestrin::cli::Interrupted();
    kestrin::cli::ClearInterrupt();
    ASSERT_TRUE(stopped) << "the input never reached its end";
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_EQ(out.str(), "sA0+ 00+ 5A+p \n");
    EXPECT_EQ(err.str(), "");
}

TEST(CliInput, ACommandThatFinishedBeforeTheStopWasSeenSucceeds) {
    // As Ctrl-C during the start-up of `set`: nothing looks at the stop until the write is
    // done, so the write counts and the status says so.
    kestrin::cli::RequestInterrupt();
    const auto set = Cli({"--sim", "--delay", "0", "set", "-y", "0x50", "0x10", "0x5a"});
    kestrin::cli::ClearInterrupt();
    EXPECT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.err, "");
    EXPECT_EQ(Cli({"--sim", "--delay", "0", "get", "0x50", "0x10"}).out, "0x5a\n");
}

} // namespace
