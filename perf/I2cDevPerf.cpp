// Measures `kestrin-cli i2cdev`: what the bridge adds to each ioctl on top of the bus time, and
// an i2cdump of the default bench's 24C02 (256 byte-data reads) as a whole process.
//
//   build/perf/kestrin-i2cdev-perf [--quick]
//
// Part 1 serves the bench through the bridge in this process and runs this program a second
// time as the client under umockdev's preload library; the client times its ioctls, and this
// process times the same transfer sent straight to the driver. The difference is the bridge:
// umockdev's socket and thread, the hand-over to the driver's thread, the request decoding.
// Part 2 times `kestrin-cli i2cdev -- i2cdump -y 1 0x50 b` from start to exit, calibration and
// test bed included, beside `kestrin-cli i2cdev -- true` (the same without a single ioctl).
// --quick makes fewer ioctls and runs.

#include "PerfBench.h"
#include "bus/MessageTransfer.h"
#include "i2cdev/BridgeRun.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace kestrin;
using perf::Clock;
using perf::Seconds;

constexpr std::uint8_t kEeprom = 0x50; // the default bench's 24C02 at A0

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// ---- The client: runs under the preload library, against the bridge's /dev/i2c-1 ----------

int SmbusReadByteData(int fd, std::uint8_t command) {
    i2c_smbus_data data{};
    i2c_smbus_ioctl_data request{I2C_SMBUS_READ, command, I2C_SMBUS_BYTE_DATA, &data};
    if (ioctl(fd, I2C_SMBUS, &request) < 0) return -1;
    return data.byte;
}

/// Prints the microseconds per I2C_FUNCS (umockdev's round trip and the decoding, no bus) and
/// per byte-data read, one line each.
int RunClient(int count) {
    const int fd = open("/dev/i2c-1", O_RDWR);
    if (fd < 0 || ioctl(fd, I2C_SLAVE, kEeprom) < 0) {
        std::fprintf(stderr, "client: /dev/i2c-1: %s\n", std::strerror(errno));
        return 1;
    }
    unsigned long functionality = 0;
    auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (ioctl(fd, I2C_FUNCS, &functionality) < 0) return 1;
    }
    const double funcs = Seconds(t0) / count;
    t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (SmbusReadByteData(fd, static_cast<std::uint8_t>(i)) < 0) {
            std::fprintf(stderr, "client: read of 0x%02x: %s\n", i & 0xFF, std::strerror(errno));
            return 1;
        }
    }
    const double reads = Seconds(t0) / count;
    close(fd);
    std::printf("%.3f\n%.3f\n", funcs * 1e6, reads * 1e6);
    return 0;
}

// ---- Part 1: the bridge in this process ---------------------------------------------------

/// The byte-data read of the client, sent straight to the driver: its bus time.
double DirectReadSeconds(bus::TPI2C& driver, int count) {
    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
        std::vector<bus::I2cMessage> messages{
            {bus::MessageDirection::Write, kEeprom, {static_cast<std::uint8_t>(i)}},
            {bus::MessageDirection::Read, kEeprom, {0}}};
        if (bus::TransferMessages(driver, messages).outcome != bus::TransferOutcome::Done) {
            std::fprintf(stderr, "the 24C02 did not answer\n");
            std::exit(1);
        }
    }
    return Seconds(t0) / count;
}

/// At DelayCount 0, or at the delay the driver calibrated when it was built.
/// Gives the microseconds per byte-data read through the bridge.
double MeasureBridge(const char* self, int count, bool calibrated) {
    perf::PerfBench bench;
    if (!calibrated) bench.driver.SetDelayCount(0);
    const std::string label =
        calibrated ? "calibrated " + std::to_string(bench.driver.DelayCount()) : "0";
    const double direct = DirectReadSeconds(bench.driver, count) * 1e6;

    // The client's figures come back through a pipe on its standard output.
    char pattern[] = "/tmp/kestrin-i2cdev-perf-XXXXXX";
    const int out = mkstemp(pattern);
    if (out < 0) {
        std::perror("mkstemp");
        std::exit(1);
    }
    unlink(pattern);
    std::fflush(stdout); // what this process printed so far stays on its own output
    const int saved = dup(STDOUT_FILENO);
    dup2(out, STDOUT_FILENO);
    i2cdev::BridgeOptions options;
    options.adapterName = i2cdev::AdapterName(true, 0x378);
    const int code =
        i2cdev::RunBridged(bench.driver, options, {self, "--client", std::to_string(count)}, [] {});
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text(64, '\0');
    const ssize_t got = pread(out, text.data(), text.size() - 1, 0);
    close(out);
    double funcs = 0, reads = 0;
    if (code != 0 || got <= 0 || std::sscanf(text.c_str(), "%lf %lf", &funcs, &reads) != 2) {
        std::fprintf(stderr, "the client failed (exit %d)\n", code);
        std::exit(1);
    }
    std::printf("  %-16s %9.1f %13.1f %15.1f %13.1f\n", label.c_str(), funcs, reads, direct,
                reads - direct);
    return reads;
}

// ---- Part 2: kestrin-cli as a whole process ----------------------------------------------

double RunSeconds(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto t0 = Clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "cannot run %s\n", args[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = Seconds(t0);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s %s failed\n", argv[0].c_str(), argv.back().c_str());
        std::exit(1);
    }
    return seconds;
}

void MeasureWholeProcess(int runs, double calibratedReadUs) {
    // A state folder of its own, so that the developer's kept chips are not touched.
    char folder[] = "/tmp/kestrin-i2cdev-perf-state-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    setenv("XDG_STATE_HOME", folder, 1);
    const std::string cli = KESTRIN_CLI_PATH;
    const std::string i2cdump = "/usr/sbin/i2cdump";
    std::vector<double> dumps, empty;
    for (int r = 0; r < runs; ++r) {
        empty.push_back(RunSeconds({cli, "i2cdev", "--", "/bin/true"}));
        dumps.push_back(RunSeconds({cli, "i2cdev", "--", i2cdump, "-y", "1", "0x50", "b"}));
    }
    std::filesystem::remove_all(folder);
    const auto [shortest, longest] = std::minmax_element(dumps.begin(), dumps.end());
    std::printf("\nkestrin-cli i2cdev -- i2cdump -y 1 0x50 b, whole process, %d runs:\n", runs);
    std::printf("  median %.2f s (shortest %.2f s, longest %.2f s); goal under 3 s\n",
                Median(dumps), *shortest, *longest);
    std::printf("  kestrin-cli i2cdev -- true: median %.2f s (start, calibration, test bed)\n",
                Median(empty));
    std::printf("  256 byte-data reads at part 1's calibrated rate: %.2f s\n",
                256 * calibratedReadUs * 1e-6);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--client") == 0) return RunClient(std::atoi(argv[2]));
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    QCoreApplication app(argc, argv);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const int count = quick ? 500 : 5000;

    std::printf("Part 1: per ioctl, %d each, microseconds (bus time: the same transfer sent "
                "straight to the driver)\n",
                count);
    std::printf("  %-16s %9s %13s %15s %13s\n", "DelayCount", "I2C_FUNCS", "byte-data rd",
                "bus time alone", "bridge adds");
    MeasureBridge(self.c_str(), count, false);
    const double calibratedReadUs = MeasureBridge(self.c_str(), count, true);

    MeasureWholeProcess(quick ? 3 : 10, calibratedReadUs);
    return 0;
}
