// kestrin-cli as a process among others: input that arrives line by line (a pipe, a FIFO, a
// terminal), stop signals while it waits for that input, and standard output that fails.
#include "CliRun.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kestrin::testing::Cli;
using kestrin::testing::kNoSettings;

// Long enough for a start-up on a loaded machine; only a program that never answers waits it.
constexpr int kPatienceMs = 30000;

/// kestrin-cli started with the given arguments after the default options; each standard
/// descriptor is a pipe to the test unless the test gives one of its own.
class CliChild {
  public:
    struct Setup {
        std::vector<std::string> args;
        int stdinFd = -1;  ///< -1: a pipe the test writes into
        int stdoutFd = -1; ///< -1: a pipe the test reads; -2: closed
    };

    explicit CliChild(const Setup& setup) {
        int in[2] = {-1, -1};
        int out[2] = {-1, -1};
        int err[2];
        if (setup.stdinFd == -1 && ::pipe(in) != 0) return;
        if (setup.stdoutFd == -1 && ::pipe(out) != 0) return;
        if (::pipe(err) != 0) return;
        std::vector<std::string> args{"kestrin-cli", "--ini", kNoSettings, "--delay", "0"};
        args.insert(args.end(), setup.args.begin(), setup.args.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            // As a shell starts a program: the signals at their defaults.
            for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
                std::signal(s, SIG_DFL);
            ::dup2(setup.stdinFd == -1 ? in[0] : setup.stdinFd, STDIN_FILENO);
            if (setup.stdoutFd == -2) {
                ::close(STDOUT_FILENO);
            } else {
                ::dup2(setup.stdoutFd == -1 ? out[1] : setup.stdoutFd, STDOUT_FILENO);
            }
            ::dup2(err[1], STDERR_FILENO);
            for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                if (fd > STDERR_FILENO) ::close(fd);
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(KESTRIN_CLI_PATH, argv.data());
            ::_exit(127);
        }
        input_ = in[1];
        output_ = out[0];
        errors_ = err[0];
        for (const int fd : {in[0], out[1], err[1]})
            if (fd >= 0) ::close(fd);
    }

    ~CliChild() {
        CloseInput();
        if (output_ >= 0) ::close(output_);
        if (errors_ >= 0) ::close(errors_);
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    /// False once the program has stopped reading (it ended).
    bool Write(const std::string& text) {
        // The program may end while the test still writes: a failed write, not a signal.
        struct sigaction ignore {};
        struct sigaction old {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &old);
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(input_, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::sigaction(SIGPIPE, &old, nullptr);
        return done == text.size();
    }
    void CloseInput() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }

    /// Standard output until it holds `count` line ends, or until the patience runs out.
    std::string ReadLines(int count) { return ReadUntil(output_, out_, count, "\n"); }
    /// Standard error until `text` stands in it.
    std::string ReadErrorUntil(const std::string& text) {
        return ReadUntil(errors_, err_, 1, text);
    }

    /// The wait status once the program ended, nothing if it did not end in time.
    std::optional<int> Wait() {
        for (int waited = 0; waited < kPatienceMs && !status_; waited += 10) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = status;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return status_;
    }

    /// Everything the program wrote on standard error, read to its end.
    std::string Errors() {
        ReadUntil(errors_, err_, 1, std::string(1, '\0'));
        return err_;
    }

  private:
    static std::string ReadUntil(int fd, std::string& seen, int count, const std::string& mark) {
        const auto found = [&] {
            int n = 0;
            for (auto at = seen.find(mark); at != std::string::npos; at = seen.find(mark, at + 1))
                ++n;
            return n >= count;
        };
        for (int waited = 0; fd >= 0 && !found() && waited < kPatienceMs;) {
            pollfd ready{fd, POLLIN, 0};
            const int polled = ::poll(&ready, 1, 100);
            waited += 100;
            if (polled <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        return seen;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    std::string out_;
    std::string err_;
    std::optional<int> status_;
};

std::string Describe(std::optional<int> status) {
    if (!status) return "still running";
    if (WIFSIGNALED(*status)) return "killed by signal " + std::to_string(WTERMSIG(*status));
    return "exit " + std::to_string(WEXITSTATUS(*status));
}

std::string Exit(int code) {
    return "exit " + std::to_string(code);
}

TEST(CliStream, RunsEachLineOnceItsEndArrives) {
    CliChild cli({{"run", "-"}});
    ASSERT_TRUE(cli.Started());
    ASSERT_TRUE(cli.Write("s A0 00 5A p\n"));
    // The input stays open: the result comes because the line's end came.
    EXPECT_EQ(cli.ReadLines(1), "sA0+ 00+ 5A+p \n");
    ASSERT_TRUE(cli.Write("s 90 00 s 91 x x p\n"));
    EXPECT_EQ(cli.ReadLines(2), "sA0+ 00+ 5A+p \ns90+ 00+ s91+ r19+ r00-p \n");
    cli.CloseInput();
    EXPECT_EQ(Describe(cli.Wait()), Exit(0));
    EXPECT_EQ(cli.Errors(), "") << "no prompt when standard input is no terminal";
}

struct StopCase {
    const char* name;
    int signal;
    int code;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StopSignals : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopSignals, EndAWaitForInputAndKeepWhatRan) {
    CliChild cli({{"run", "-"}});
    ASSERT_TRUE(cli.Started());
    ASSERT_TRUE(cli.Write("s A0 00 5A p\n"));
    ASSERT_EQ(cli.ReadLines(1), "sA0+ 00+ 5A+p \n");
    // Now it waits for the next line, as for a person who has not typed it yet.
    ASSERT_EQ(::kill(cli.Pid(), GetParam().signal), 0);
    EXPECT_EQ(Describe(cli.Wait()), Exit(GetParam().code));
    EXPECT_NE(cli.Errors().find("interrupted before line 2"), std::string::npos) << cli.Errors();
    // The default bench was written back with the byte the first line wrote.
    const auto readBack = Cli({"line", "s A0 00 s A1 x p"});
    EXPECT_EQ(readBack.out, "sA0+ 00+ sA1+ r5A-p \n") << readBack.err;
}

TEST_P(StopSignals, EndARunFromAFifoThatNobodyWritesYet) {
    QTemporaryDir dir;
    const std::string fifo = dir.filePath("commands").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CliChild cli({{"-v", "run", fifo}});
    ASSERT_TRUE(cli.Started());
    // The backend line comes once the FIFO is open and the session stands.
    ASSERT_NE(cli.ReadErrorUntil("simulated bench").find("simulated bench"), std::string::npos);
    ASSERT_EQ(::kill(cli.Pid(), GetParam().signal), 0);
    EXPECT_EQ(Describe(cli.Wait()), Exit(GetParam().code));
    EXPECT_NE(cli.Errors().find("interrupted before line 1"), std::string::npos) << cli.Errors();
}

INSTANTIATE_TEST_SUITE_P(CliStream, StopSignals,
                         ::testing::Values(StopCase{"CtrlC", SIGINT, 130},
                                           StopCase{"Term", SIGTERM, 143},
                                           StopCase{"Hangup", SIGHUP, 129}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CliStream, AFifoRunsItsLinesAsTheWriterSendsThem) {
    QTemporaryDir dir;
    const std::string fifo = dir.filePath("commands").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CliChild cli({{"run", fifo}});
    ASSERT_TRUE(cli.Started());
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "s 90 p\n", 7), 7);
    EXPECT_EQ(cli.ReadLines(1), "s90+p \n");
    ASSERT_EQ(::write(writer, "s 42 p\n", 7), 7);
    EXPECT_EQ(cli.ReadLines(2), "s90+p \ns42-p \n");
    ::close(writer);
    EXPECT_EQ(Describe(cli.Wait()), Exit(0));
}

// On a terminal `run -` is a console: a prompt on standard error before each line, each result
// as soon as Enter is pressed, and Ctrl-D or Ctrl-C to leave.
struct ConsoleEnd {
    const char* name;
    char key;
    int code;
};

void PrintTo(const ConsoleEnd& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleOnATerminal : public ::testing::TestWithParam<ConsoleEnd> {};

TEST_P(ConsoleOnATerminal, PromptsRunsEachLineAndEnds) {
    const std::string settings = kNoSettings;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0) << "no pseudo-terminal: " << std::strerror(errno);
    if (pid == 0) {
        execl(KESTRIN_CLI_PATH, "kestrin-cli", "--ini", settings.c_str(), "--delay", "0", "run",
              "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string seen;
    const auto readUntil = [&](const std::string& text, int count) {
        for (int waited = 0; waited < kPatienceMs;) {
            int n = 0;
            for (auto at = seen.find(text); at != std::string::npos; at = seen.find(text, at + 1))
                ++n;
            if (n >= count) return true;
            pollfd ready{terminal, POLLIN, 0};
            waited += 100;
            if (::poll(&ready, 1, 100) <= 0) continue;
            char buffer[512];
            const ssize_t got = ::read(terminal, buffer, sizeof buffer);
            if (got <= 0) return false; // EIO once the program has ended
            seen.append(buffer, static_cast<std::size_t>(got));
        }
        return false;
    };
    ASSERT_TRUE(readUntil("kestrin> ", 1)) << seen;
    const std::string line = "s A0 00 s A1 x p\r";
    ASSERT_EQ(::write(terminal, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    EXPECT_TRUE(readUntil("kestrin> ", 2)) << seen;
    EXPECT_NE(seen.find("sA0+ 00+ sA1+ rFF-p \r\nkestrin> "), std::string::npos) << seen;
    ASSERT_EQ(::write(terminal, &GetParam().key, 1), 1);
    readUntil("never", 1);
    ::close(terminal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(Describe(status), Exit(GetParam().code)) << seen;
}

INSTANTIATE_TEST_SUITE_P(CliStream, ConsoleOnATerminal,
                         ::testing::Values(ConsoleEnd{"CtrlD", '\x04', 0},
                                           ConsoleEnd{"CtrlC", '\x03', 130}),
                         [](const auto& info) { return std::string(info.param.name); });

// A write error on standard output is an error, as coreutils treat it.
struct OutputCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputErrors : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputErrors, OnAFullDiskAreReportedWithStatus1) {
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0) << "no /dev/full";
    std::vector<std::string> args{"--sim"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    CliChild cli({args, -1, full});
    ::close(full);
    ASSERT_TRUE(cli.Started());
    cli.Write(GetParam().input);
    cli.CloseInput();
    EXPECT_EQ(Describe(cli.Wait()), Exit(1));
    const std::string message = "kestrin-cli: write error: No space left on device\n";
    const std::string err = cli.Errors();
    EXPECT_TRUE(err.size() >= message.size() && err.substr(err.size() - message.size()) == message)
        << err;
}

INSTANTIATE_TEST_SUITE_P(CliStream, OutputErrors,
                         ::testing::Values(OutputCase{"Scan", {"scan"}, ""},
                                           OutputCase{"Get", {"get", "0x48", "0x00"}, ""},
                                           OutputCase{"Detect", {"detect", "-y"}, ""},
                                           OutputCase{"Dump", {"dump", "--size", "16"}, ""},
                                           OutputCase{"Run", {"run", "-"}, "s A0 p\ns 90 p\n"},
                                           OutputCase{"Line", {"line", "s A0 p"}, ""},
                                           OutputCase{"Compile", {"compile", "s A0 p"}, ""},
                                           OutputCase{"Chips", {"chips"}, ""},
                                           OutputCase{"Transfer", {"transfer", "r1@0x50"}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The help's exit-status table puts the write error under the status it ends with.
TEST(CliStream, TheHelpListsTheWriteErrorUnderStatus1) {
    const auto help = Cli({"--help"});
    ASSERT_EQ(help.code, 0);
    std::istringstream lines(help.out);
    std::string status;
    std::string listedUnder;
    for (std::string line; std::getline(lines, line);) {
        // An entry of the table: two blanks, the status, two blanks.
        const std::size_t digits = line.find_first_not_of("0123456789", 2);
        if (line.rfind("  ", 0) == 0 && digits != 2 && digits != std::string::npos &&
            line.compare(digits, 2, "  ") == 0)
            status = line.substr(2, digits - 2);
        if (line.find("write error") != std::string::npos) listedUnder = status;
    }
    EXPECT_EQ(listedUnder, "1") << help.out;
}

TEST(CliStream, AClosedStandardOutputIsAWriteErrorAndNoFileTakesItsPlace) {
    // --trace opens a file while the closed descriptor 1 is the lowest free one.
    QTemporaryDir dir;
    const std::string trace = dir.filePath("t.vcd").toStdString();
    CliChild cli({{"--sim", "--trace", trace, "scan"}, -1, -2});
    ASSERT_TRUE(cli.Started());
    cli.CloseInput();
    EXPECT_EQ(Describe(cli.Wait()), Exit(1));
    EXPECT_NE(cli.Errors().find("kestrin-cli: write error: Bad file descriptor\n"),
              std::string::npos)
        << cli.Errors();
    std::string vcd;
    if (FILE* f = std::fopen(trace.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            vcd.append(buffer, n);
        std::fclose(f);
    }
    EXPECT_NE(vcd.find("$timescale"), std::string::npos) << "no trace written";
    EXPECT_EQ(vcd.find("Dev:"), std::string::npos) << "the scan's lines went into the trace";
}

TEST(CliStream, AnEndlessRunStopsAtTheFirstResultThatCannotBeWritten) {
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0) << "no /dev/full";
    CliChild cli({{"--sim", "run", "-"}, -1, full});
    ::close(full);
    ASSERT_TRUE(cli.Started());
    // As `yes "s A0 p" | kestrin-cli run - >/dev/full`: the input never ends, the run must.
    bool stillReading = true;
    for (int i = 0; i < 100000 && stillReading; ++i)
        stillReading = cli.Write("s A0 p\n");
    EXPECT_FALSE(stillReading) << "the run read on after its output failed";
    EXPECT_EQ(Describe(cli.Wait()), Exit(1));
    EXPECT_NE(cli.Errors().find("write error: No space left on device"), std::string::npos)
        << cli.Errors();
}

} // namespace
