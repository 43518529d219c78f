// kestrin-cli whose reader goes away, as in `kestrin-cli run f.iic | head -1`: the command stops,
// and the default bench still keeps what the run wrote into its chips.
#include "CliRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using kestrin::testing::Cli;
using kestrin::testing::kNoSettings;

TEST(CliPipe, AReaderThatGoesAwayStopsTheRunAndTheBenchKeepsWhatItWrote) {
    int toCli[2];
    int fromCli[2];
    ASSERT_EQ(::pipe(toCli), 0);
    ASSERT_EQ(::pipe(fromCli), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // As a shell starts a pipeline's programs: SIGPIPE at its default, which ends a program.
        std::signal(SIGPIPE, SIG_DFL);
        ::dup2(toCli[0], STDIN_FILENO);
        ::dup2(fromCli[1], STDOUT_FILENO);
        ::close(toCli[0]);
        ::close(toCli[1]);
        ::close(fromCli[0]);
        ::close(fromCli[1]);
        ::execl(KESTRIN_CLI_PATH, "kestrin-cli", "--ini", kNoSettings.c_str(), "--delay", "0",
                "run", "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toCli[0]);
    ::close(fromCli[1]);
    // The reader is gone before anything comes: the first line still writes the chip, and its
    // result line then finds nobody to read it.
    ::close(fromCli[0]);
    const std::string lines = "s A0 00 12 34 p\ns 90 00 s 91 x x p\n";
    ASSERT_EQ(::write(toCli[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    ::close(toCli[1]);

    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status))
        << "ended by signal " << WTERMSIG(status) << ", before the bench was written back";
    EXPECT_EQ(WEXITSTATUS(status), 141);

    const auto readBack = Cli({"line", "s A0 00 s A1 x x p"});
    EXPECT_EQ(readBack.out, "sA0+ 00+ sA1+ r12+ r34-p \n") << readBack.err;
}

} // namespace
