// kestrin-cli end to end on the simulated bench.
#include "CliRun.h"
#include "cli/CliSession.h"
#include "cli/Interrupt.h"
#include "platform/AtomicFile.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using kestrin::testing::Cli;
using kestrin::testing::kNoSettings;

class BenchDir : public ::testing::Test {
  protected:
    /// A bench file in a temporary folder, its 24C02 at A0 holding `image`.
    std::string Bench(const std::string& faults, const std::string& image) {
        const std::string imagePath = dir.filePath("a0.bin").toStdString();
        std::ofstream(imagePath, std::ios::binary) << image;
        const std::string path = dir.filePath("bench.ini").toStdString();
        std::ofstream(path) << "[Bench]\nLPT1=378\nWiring=Philips Standard\n[Faults]\n"
                            << faults << "\n[Device0]\nType=24C02\nAdr=A0\nImage=a0.bin\n";
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(BenchDir, TheWorkedExampleAgainstA24C02Holding1234) {
    const auto r =
        Cli({"--sim", Bench("", "\x12\x34"), "--delay", "0", "line", "s A0 00 s A1 x x p"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "sA0+ 00+ sA1+ r12+ r34-p \n");
}

/// The edges of a VCD trace's sda and scl wires, as the conditions and clocks they make.
struct TraceEdges {
    int sclRises = 0;
    int starts = 0; ///< SDA falling while SCL is high
    int stops = 0;  ///< SDA rising while SCL is high
};

TraceEdges ReadTrace(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::map<std::string, std::string> idOf; // signal name to VCD identifier
    while (std::getline(in, line) && line.find("$enddefinitions") == std::string::npos) {
        std::istringstream words(line);
        std::string var, type, width, id, name;
        if (words >> var >> type >> width >> id >> name && var == "$var") idOf[name] = id;
    }
    TraceEdges edges;
    char sda = 'x';
    char scl = 'x';
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const char value = line[0];
        const std::string id = line.substr(1);
        if (id == idOf["scl"]) {
            if (scl == '0' && value == '1') ++edges.sclRises;
            scl = value;
        } else if (id == idOf["sda"]) {
            if (scl == '1' && sda == '1' && value == '0') ++edges.starts;
            if (scl == '1' && sda == '0' && value == '1') ++edges.stops;
            sda = value;
        }
    }
    return edges;
}

TEST_F(BenchDir, TheTraceShowsTheStartsNineClocksPerByteAndTheStop) {
    const std::string trace = dir.filePath("example.vcd").toStdString();
    const auto r = Cli({"--sim", Bench("", "\x12\x34"), "--delay", "0", "--trace", trace, "line",
                        "s A0 00 s A1 x x p"});
    ASSERT_EQ(r.code, 0) << r.err;
    const TraceEdges edges = ReadTrace(trace);
    // Five bytes of nine clocks, plus the clock of the repeated start and of the stop.
    EXPECT_EQ(edges.sclRises, 5 * 9 + 2);
    // The bus check's short pulse under the Philips wiring, the start and the repeated start.
    EXPECT_EQ(edges.starts, 3);
    EXPECT_EQ(edges.stops, 2);
}

TEST_F(BenchDir, TheTraceStartsAtTheFirstBusEdgeNotAtTheCalibration) {
    // The calibration runs for well over 300 ms before the driver moves a line; the trace's
    // first change comes its lead of 10 us after #0 all the same.
    const std::string trace = dir.filePath("start.vcd").toStdString();
    const auto r = Cli({"--sim", Bench("", ""), "--trace", trace, "scan"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line) && line != "#0") {
    }
    while (std::getline(in, line) && line[0] != '#') {
    }
    EXPECT_EQ(line, "#10000");
}

TEST_F(BenchDir, NoDeviceAndSdaHeldLow) {
    const auto none = Cli({"--sim", Bench("", ""), "--delay", "0", "line", "s A8 00 s A9 x x p"});
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.out, "sA8- 00- sA9- rFF+ rFF-p \n");

    const auto stuck =
        Cli({"--sim", Bench("SdaLow=1", ""), "--delay", "0", "line", "s A0 00 s A1 x x p"});
    EXPECT_EQ(stuck.code, 1);
    EXPECT_EQ(stuck.out, "sA0- 00- sA1- rFF- rFF-p \n");
    EXPECT_NE(stuck.err.find("I2C Error:SDA low "), std::string::npos) << stuck.err;
}

TEST(Cli, RunSkipsSyntaxErrorsNamingLineAndCharacterAndStopsAtConversionErrors) {
    const auto r = Cli({"--sim", "--delay", "0", "run", "-"},
                       "s A0 00 p\r\ns A0 1G p\n; only a comment\n\ns 90 00 s 91 x x p\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "sA0+ 00+p \ns90+ 00+ s91+ r19+ r00-p \n");
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("'G'"), std::string::npos) << r.err;

    const auto stop = Cli({"--sim", "--delay", "0", "run", "-"}, "s A0 p\n123456789\ns A0 p\n");
    EXPECT_EQ(stop.code, 2);
    EXPECT_EQ(stop.out, "sA0+p \n");
    EXPECT_NE(stop.err.find("line 2: '123456789' is too large for a hex number"), std::string::npos)
        << stop.err;
}

// The bus gets the words the rules make; stderr says where a line leans on a rule that a slip
// trips, naming line and column, unless --quiet.
TEST(Cli, NoticesNameTheColumnOnStderrAndQuietSilencesThem) {
    const std::string lines = "s A0 00p\ns A0 00 p\n12x\n";
    const auto r = Cli({"--sim", "--delay", "0", "run", "-"}, lines);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "sA0+p 00-p \nsA0+ 00+p \nsrFF-p \n");
    EXPECT_NE(r.err.find("Notice: line 1, column 8: the \"p\" in \"00p\" stops the byte before it "
                         "(A0), not this one; write \"00 p\"\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Notice: line 3, column 1: \"12x\" receives one byte; its digits 12 are "
                         "not sent\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("line 2"), std::string::npos) << r.err;

    const auto quiet = Cli({"--sim", "--delay", "0", "--quiet", "run", "-"}, lines);
    EXPECT_EQ(quiet.code, 0);
    EXPECT_EQ(quiet.out, r.out);
    EXPECT_EQ(quiet.err.find("Notice"), std::string::npos) << quiet.err;

    const auto compiled = Cli({"compile", "00s A1"});
    EXPECT_EQ(compiled.out, "0x0100 0x08A1\n"); // A1 gets no start of its own
    EXPECT_EQ(compiled.err, "Notice: column 3: the \"s\" in \"00s\" gives 00 the start, not the "
                            "byte after it; write \"00 s\"\n");
    EXPECT_EQ(Cli({"compile", "00s A1", "--quiet"}).err, "");
}

TEST(Cli, ScanListsTheDefaultBench) {
    const auto r = Cli({"--sim", "--delay", "0", "scan"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Dev: 40\nDev: 90\nDev: A0\nDev: AE\n");
}

TEST(Cli, CompilePrintsTheCommandWords) {
    const auto r = Cli({"compile", "s A0 00 s A1 x x p"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "0x01A0 0x0000 0x01A1 0x02FF 0x0AFF\n");
    EXPECT_EQ(Cli({"compile", "A0 1G"}).code, 2);
}

TEST(Cli, UsageErrorsExitWithTwo) {
    EXPECT_EQ(Cli({}).code, 2);
    EXPECT_EQ(Cli({"--sim", "--delay", "fast", "scan"}).code, 2);
    EXPECT_EQ(Cli({"--sim", "--port", "lpt9", "scan"}).code, 2);
    EXPECT_EQ(Cli({"--sim", "/nonexistent/bench.ini", "scan"}).code, 2);
    EXPECT_EQ(Cli({"run", "/nonexistent/x.iic"}).code, 2);
    const auto help = Cli({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
}

// Without --speed or --delay the bus runs clocked at 100 kHz; each timing is judged by the
// minima of its own mode, and a clocked run meets them.
TEST_F(BenchDir, EachTimingRunsTheLineAndTheCheckerJudgesItInItsMode) {
    const std::string bench = Bench("", "\x12\x34");
    struct Case {
        std::vector<std::string> timing;
        const char* report;
    };
    const std::vector<Case> cases{
        {{}, "timing: 2 transactions against the standard-mode minima, no violations\n"},
        {{"--speed", "100k"},
         "timing: 2 transactions against the standard-mode minima, no violations\n"},
        {{"--speed", "400k"},
         "timing: 2 transactions against the fast-mode minima, no violations\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--sim", bench, "--timing"};
        args.insert(args.end(), c.timing.begin(), c.timing.end());
        args.insert(args.end(), {"line", "s A0 00 s A1 x x p"});
        const auto r = Cli(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "sA0+ 00+ sA1+ r12+ r34-p \n");
        EXPECT_EQ(r.err, c.report) << c.timing.size();
    }
}

TEST(Cli, SpeedTakesHundredOrFourHundredKilohertzAndExcludesDelay) {
    for (const char* bad : {"100", "1M", "400kHz", "fast"}) {
        const auto r = Cli({"--sim", "--speed", bad, "scan"});
        EXPECT_EQ(r.code, 2) << bad;
    }
    EXPECT_EQ(Cli({"--sim", "--speed", "400k", "--delay", "0", "scan"}).code, 2);
    EXPECT_EQ(Cli({"--sim", "--delay", "0", "--speed", "100k", "scan"}).code, 2);
}

TEST(Cli, OnlyTheAutomaticDelayCalibrates) {
    using kestrin::bus::BusSpeed;
    using kestrin::cli::ChooseBusTiming;
    EXPECT_EQ(ChooseBusTiming("", "").speed, BusSpeed::Standard);
    EXPECT_FALSE(ChooseBusTiming("", "").Calibrates());
    EXPECT_EQ(ChooseBusTiming("400k", "").speed, BusSpeed::Fast);
    EXPECT_FALSE(ChooseBusTiming("400k", "").Calibrates());
    EXPECT_EQ(ChooseBusTiming("", "12").speed, BusSpeed::DelayLoop);
    EXPECT_EQ(ChooseBusTiming("", "12").delayCount, 12);
    EXPECT_FALSE(ChooseBusTiming("", "12").Calibrates());
    EXPECT_TRUE(ChooseBusTiming("", "AUTO").Calibrates());
    EXPECT_THROW(ChooseBusTiming("100k", "auto"), kestrin::cli::UsageError);
    EXPECT_THROW(ChooseBusTiming("", "70000"), kestrin::cli::UsageError);
}

// The bench has no LPT2: that is said before anything is sent, not as lines held low.
TEST(Cli, PortWithoutAnAdapterIsRefusedBeforeTheBus) {
    const auto r = Cli({"--sim", "--delay", "0", "--port", "LPT2", "line", "s A0 p"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: no adapter at LPT2; the bench's adapter is at LPT1\n");
}

TEST_F(BenchDir, DumpPrintsRowsAndSavesAndLoadsImages) {
    std::string image(256, '\0');
    for (int i = 0; i < 256; ++i)
        image[static_cast<std::size_t>(i)] = static_cast<char>(i);
    const std::string bench = Bench("", image);
    const auto printed = Cli({"--sim", bench, "--delay", "0", "dump", "--size", "32"});
    EXPECT_EQ(printed.code, 0) << printed.err;
    EXPECT_EQ(printed.out,
              "00  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................\n"
              "10  10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F  ................\n");

    const std::string saved = dir.filePath("saved.bin").toStdString();
    EXPECT_EQ(Cli({"--sim", bench, "--delay", "0", "dump", "--size", "256", saved}).code, 0);
    std::ifstream in(saved, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), image);

    const std::string upload = dir.filePath("up.bin").toStdString();
    std::ofstream(upload, std::ios::binary) << "Kestrin!";
    EXPECT_EQ(Cli({"--sim", bench, "--delay", "0", "load", "--size", "256", upload}).code, 0);
    const auto back = Cli({"--sim", bench, "--delay", "0", "dump", "--size", "16"});
    EXPECT_EQ(back.out, "0  4B 65 73 74 72 69 6E 21 08 09 0A 0B 0C 0D 0E 0F  Kestrin!........\n");

    EXPECT_EQ(Cli({"--sim", bench, "dump", "--size", "0"}).code, 2);
    EXPECT_EQ(Cli({"--sim", bench, "dump", "--adr", "G0"}).code, 2);
}

// dump FILE over an older 32 KiB image that cannot be replaced: the exit status says so,
// the message names the file and the system's reason, and the old image stays whole.
TEST_F(BenchDir, ADumpThatCannotBeWrittenFailsAndKeepsTheOldImage) {
    const std::string bench = Bench("", std::string(256, '\x11'));
    const std::string saved = dir.filePath("saved.bin").toStdString();
    const std::string old(32768, '\x55');
    const auto dump = [&] { return Cli({"--sim", bench, "--delay", "0", "dump", saved}); };
    const auto onDisk = [&] {
        std::ifstream in(saved, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };

    std::ofstream(saved, std::ios::binary) << old;
    kestrin::testing::CliResult full{};
    ASSERT_TRUE(kestrin::testing::WithFileSizeLimit(100, [&] { full = dump(); }));
    EXPECT_NE(full.code, 0);
    EXPECT_NE(full.err.find(saved), std::string::npos) << full.err;
    EXPECT_NE(full.err.find(std::strerror(EFBIG)), std::string::npos) << full.err;
    EXPECT_EQ(onDisk(), old);

    ASSERT_EQ(::chmod(saved.c_str(), 0444), 0);
    const auto readOnly = dump();
    EXPECT_NE(readOnly.code, 0);
    EXPECT_NE(readOnly.err.find(saved), std::string::npos) << readOnly.err;
    EXPECT_NE(readOnly.err.find(kestrin::platform::kReadOnlyReason), std::string::npos)
        << readOnly.err;
    EXPECT_EQ(onDisk(), old);
}

// The bench reaches no hardware, so no typed address asks for --raw-port there: its adapter's
// address is taken as typed, and any other is refused for what it is, a port with nothing on it.
TEST(Cli, TheBenchAsksNoRawPortForATypedAddress) {
    const auto adapter = Cli({"--sim", "--delay", "0", "--port", "378", "line", "s A0 p"});
    EXPECT_EQ(adapter.code, 0) << adapter.err;
    EXPECT_EQ(adapter.out, "sA0+p \n");
    for (const char* port : {"20", "CF8"}) {
        const auto r = Cli({"--sim", "--delay", "0", "--port", port, "line", "s A0 p"});
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find("the bench's adapter is at 0378 (LPT1)"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("--raw-port"), std::string::npos) << r.err;
    }
    EXPECT_EQ(Cli({"--sim", "--delay", "0", "--raw-port", "line", "s A0 p"}).code, 0);
}

TEST_F(BenchDir, CtrlCStopsAfterTheCurrentByteAndKeepsWhatWasWritten) {
    const std::string bench = Bench("", "");
    const std::string upload = dir.filePath("up.bin").toStdString();
    std::ofstream(upload, std::ios::binary) << "ABCDEFGH";
    kestrin::cli::RequestInterrupt(); // as if Ctrl-C came during the first byte
    const auto load = Cli({"--sim", bench, "--delay", "0", "load", "--size", "256", upload});
    const auto run = Cli({"--sim", bench, "--delay", "0", "line", "s A0 p"});
    kestrin::cli::ClearInterrupt();
    EXPECT_EQ(load.code, 130);
    EXPECT_NE(load.err.find("interrupted: wrote 1 bytes"), std::string::npos) << load.err;
    EXPECT_EQ(run.code, 130);
    EXPECT_EQ(run.out, "");
    std::ifstream image(dir.filePath("a0.bin").toStdString(), std::ios::binary);
    EXPECT_EQ(image.get(), 'A') << "the byte written before the stop is in the bench's image";
    EXPECT_EQ(image.get(), 0xFF);
}

// A dump that Ctrl-C stops keeps the file it would have replaced: half a dump looks whole.
TEST_F(BenchDir, AnInterruptedDumpKeepsTheOldFile) {
    const std::string bench = Bench("", std::string(256, '\x11'));
    const std::string saved = dir.filePath("saved.bin").toStdString();
    std::ofstream(saved, std::ios::binary) << "old";
    kestrin::cli::RequestInterrupt(); // as if Ctrl-C came during the first byte
    const auto dump = Cli({"--sim", bench, "--delay", "0", "dump", "--size", "256", saved});
    kestrin::cli::ClearInterrupt();
    EXPECT_EQ(dump.code, 130);
    EXPECT_NE(dump.err.find("interrupted after 1 bytes, " + saved + " left as it was"),
              std::string::npos)
        << dump.err;
    std::ifstream in(saved, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()),
                            std::filesystem::directory_iterator{}),
              3) // the bench file, its image and the old dump: no temporary file left
        << dump.err;
}

TEST(CliProgram, RunsTheShippedDemoOnTheBenchAndSaysSoWhenAsked) {
    QProcess cli;
    cli.start(KESTRIN_CLI_PATH, {"--ini", QString::fromStdString(kNoSettings), "-v", "run",
                                 KESTRIN_SOURCE_DIR "/examples/demo.iic"});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const std::string err = cli.readAllStandardError().toStdString();
    EXPECT_NE(err.find("kestrin-cli: simulated bench"), std::string::npos) << err;
    EXPECT_NE(cli.readAllStandardOutput().toStdString().find("sA0+ 00+ 12+ 34+p "),
              std::string::npos);
}

// Standard error here is a pipe, as in a script's log: no line about the backend in it.
TEST(CliProgram, KeepsTheBackendLineOutOfAScriptsLog) {
    QProcess cli;
    cli.start(KESTRIN_CLI_PATH,
              {"--ini", QString::fromStdString(kNoSettings), "--sim", "--delay", "0", "scan"});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_EQ(cli.readAllStandardError().toStdString(), "");
    EXPECT_EQ(cli.readAllStandardOutput().toStdString(), "Dev: 40\nDev: 90\nDev: A0\nDev: AE\n");
}

// The same program with its standard error on a terminal names the backend for the person
// reading it.
TEST(CliProgram, NamesTheBackendOnATerminal) {
    const std::string settings = kNoSettings;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0) << "no pseudo-terminal: " << std::strerror(errno);
    if (pid == 0) {
        execl(KESTRIN_CLI_PATH, "kestrin-cli", "--ini", settings.c_str(), "--sim", "--delay", "0",
              "line", "s A0 p", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string seen;
    char buffer[512];
    for (;;) {
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) break; // EIO once the program has ended and closed its side
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    EXPECT_NE(seen.find("kestrin-cli: simulated bench: chosen with --sim"), std::string::npos)
        << seen;
    EXPECT_NE(seen.find("sA0+p"), std::string::npos) << seen;
}

} // namespace
