// kestrin-cli freeing a stuck bus, and ending a wait for a clock that a device holds low: by
// Ctrl-C and by --stretch-timeout.
#include "CliRun.h"
#include "cli/Interrupt.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

namespace {

using kestrin::testing::Cli;
using kestrin::testing::kNoSettings;

class BusFreeBench : public ::testing::Test {
  protected:
    /// A bench file holding `text`, in a temporary folder.
    std::string BenchFile(const std::string& text) {
        const std::string path = dir.filePath("bench.ini").toStdString();
        std::ofstream(path) << text;
        return path;
    }
    /// A 24C02 at A0 with `faults` under [Faults].
    std::string WithFaults(const std::string& faults) {
        return BenchFile("[Faults]\n" + faults + "\n[Device0]\nType=24C02\nAdr=A0\n");
    }
    /// A STRETCH at 20 that holds SCL for a second after each byte: longer than any test waits.
    std::string WithHeldClock() {
        return BenchFile("[Device0]\nType=STRETCH\nAdr=20\nHoldUs=1000000\n");
    }
    QTemporaryDir dir;
};

TEST_F(BusFreeBench, RecoverFreesAStuckReadThatTheBusCheckOnlyReports) {
    const std::string bench = WithFaults("StuckRead=5");
    const auto check = Cli({"--sim", bench, "--delay", "0", "line", "s A0 00 s A1 x p"});
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.err.find("I2C Error:SDA low "), std::string::npos) << check.err;

    const auto freed = Cli({"--sim", bench, "--delay", "0", "recover"});
    EXPECT_EQ(freed.code, 0) << freed.err;
    EXPECT_EQ(freed.out, "I2C bus freed after 5 clocks.\n");
}

TEST_F(BusFreeBench, RecoverSaysWhenTheBusWasFreeAndWhenItCannotBeFreed) {
    const auto free = Cli({"--sim", WithFaults(""), "--delay", "0", "recover"});
    EXPECT_EQ(free.code, 0) << free.err;
    EXPECT_EQ(free.out, "I2C bus free.\n");

    const auto shorted = Cli({"--sim", WithFaults("SdaLow=1"), "--delay", "0", "recover"});
    EXPECT_EQ(shorted.code, 1);
    EXPECT_EQ(shorted.out, "");
    EXPECT_NE(shorted.err.find("I2C bus not freed: SDA still low after 9 clocks\n"),
              std::string::npos)
        << shorted.err;

    const auto clock = Cli({"--sim", WithFaults("SclLow=1"), "--delay", "0", "recover"});
    EXPECT_EQ(clock.code, 1);
    EXPECT_NE(clock.err.find("I2C bus not freed: SCL held low\n"), std::string::npos) << clock.err;
}

TEST_F(BusFreeBench, AStretchTimeoutCancelsTheTransferAsAHeldClock) {
    const auto r = Cli({"--sim", WithHeldClock(), "--delay", "0", "--stretch-timeout", "20", "line",
                        "s 20 00 00 p"});
    EXPECT_EQ(r.code, 1);
    // The device held SCL after its address; what came after was cancelled.
    EXPECT_EQ(r.out, "s20+ 00- 00-p \n");
    EXPECT_NE(r.err.find("SCL held low for more than 20 ms"), std::string::npos) << r.err;

    // The message names the range and the value, and says nothing untrue about it ("1e3" is
    // no number here, not a value out of range).
    for (const std::string bad : {"-1", "soon", "86400001", "1e3", "", "99999999999"}) {
        const auto refused = Cli({"--sim", "--stretch-timeout", bad, "scan"});
        EXPECT_EQ(refused.code, 2) << bad;
        EXPECT_NE(refused.err.find("--stretch-timeout takes 0 to 86400000 ms, not '" + bad + "'"),
                  std::string::npos)
            << refused.err;
    }
    const auto hex = Cli({"--sim", WithHeldClock(), "--delay", "0", "--stretch-timeout", "0x14",
                          "line", "s 20 00 p"});
    EXPECT_NE(hex.err.find("more than 20 ms"), std::string::npos) << "0x14 reads as 20";
}

TEST_F(BusFreeBench, ATransferCutShortByAHeldClockBlamesTheClockAndNoDevice) {
    // The device holds SCL after its address, so the limit runs out in the data byte.
    for (const std::string message : {"w1@0x10", "r1@0x10"}) {
        std::vector<std::string> args{"--sim", WithHeldClock(), "--delay", "0", "--stretch-timeout",
                                      "20",    "transfer",      message};
        if (message[0] == 'w') args.push_back("0x00");
        const auto r = Cli(args);
        EXPECT_EQ(r.code, 1) << message;
        EXPECT_EQ(r.out, "") << message << ": no data from a cancelled read";
        EXPECT_NE(r.err.find("SCL held low for more than 20 ms"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("acknowledge"), std::string::npos) << r.err;
    }
}

TEST_F(BusFreeBench, CtrlCInAHeldClockCancelsTheRunningTransfer) {
    // As if Ctrl-C came while the driver waits for the clock: the wait serves queued work.
    QTimer::singleShot(100, [] { kestrin::cli::RequestInterrupt(); });
    const auto r = Cli({"--sim", WithHeldClock(), "--delay", "0", "line", "s 20 00 00 00 p"});
    kestrin::cli::ClearInterrupt();
    EXPECT_EQ(r.code, 130);
    EXPECT_EQ(r.out, "s20+ 00- 00- 00-p \n");
    EXPECT_NE(r.err.find("interrupted in line 1"), std::string::npos) << r.err;
}

// The trace goes into place by a rename at the end; when that fails (here a folder took the
// trace's name while a held clock kept the run going), the run fails with the system's reason.
TEST_F(BusFreeBench, ATraceWhoseFinalRenameFailsExitsNonZeroWithTheReason) {
    const std::string bench = BenchFile("[Device0]\nType=STRETCH\nAdr=20\nHoldUs=300000\n");
    const std::string trace = dir.filePath("run.vcd").toStdString();
    QTimer::singleShot(50, [&] { std::filesystem::create_directory(trace); });
    const auto r = Cli({"--sim", bench, "--delay", "0", "--trace", trace, "line", "s 20 00 p"});
    EXPECT_NE(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("Error: Cannot write the trace file " + trace), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(std::strerror(EISDIR)), std::string::npos) << r.err;
}

// Ctrl-C, and as it SIGTERM and SIGHUP, each with its own status (128 + the signal).
TEST_F(BusFreeBench, TheFirstStopSignalEndsTheProgramsWaitWithItsStatus) {
    for (const auto& [signal, code] : {std::pair{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        QProcess cli;
        cli.start(KESTRIN_CLI_PATH,
                  {"--ini", QString::fromStdString(kNoSettings), "--sim",
                   QString::fromStdString(WithHeldClock()), "--delay", "0", "run", "-"});
        ASSERT_TRUE(cli.waitForStarted(10000));
        // Twenty bytes the device holds the clock after, a second each, unless the wait ends.
        std::string held = "s 20";
        for (int i = 0; i < 20; ++i)
            held += " 00";
        cli.write(QByteArray("s 22 p\n") + QByteArray::fromStdString(held) + " p\n");
        cli.closeWriteChannel();
        QByteArray out;
        while (!out.contains('\n') && cli.waitForReadyRead(20000))
            out += cli.readAllStandardOutput();
        ASSERT_EQ(out, "s22-p \n") << "the first line's result comes before the second line runs";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(::kill(static_cast<pid_t>(cli.processId()), signal), 0);
        ASSERT_TRUE(cli.waitForFinished(15000)) << "the wait went on after the signal";
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), code);
        out += cli.readAllStandardOutput();
        std::string cancelled = "s20+";
        for (int i = 0; i < 20; ++i)
            cancelled += " 00-";
        EXPECT_EQ(out.toStdString(), "s22-p \n" + cancelled + "p \n");
        EXPECT_NE(cli.readAllStandardError().toStdString().find("interrupted in line 2"),
                  std::string::npos);
    }
}

} // namespace
