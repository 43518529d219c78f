// Measures the EEPROM programmer on the simulated bench on the real clock, in one run of the
// program clocked at 100 kHz and on the calibrated delay loop (each on a fresh bench): a whole
// 24C256 (at AE) and a whole 24C02 (at A0) written page by page, verified and read
// sequentially. Each time is printed as a ratio to the least time the wire needs for it, and
// the 24C256's read and write are held to their goals, with PASS or MISS:
//
//   read, clocked:  the data bytes alone, nine clock periods each (32768 x 9 x 10 us = 2.95 s
//                   at 100k); goal 1.05 x. The address bytes of each 256-byte transfer are
//                   the allowance's to cover.
//   write, clocked: every byte of each page write (device address, word address, data), nine
//                   clock periods each, and the chip's write cycle after every page as the
//                   bench models it (from the stop, the device's WriteTimeMs, 5 ms by
//                   default); goal 1.05 x. The acknowledge polls that find the chip ready
//                   again are not in the floor.
//   read, delay:    every byte of each transfer, address bytes too, 27 delays each, a delay
//                   being the run's own: the mean time from each write that raised SCL to
//                   the driver's next port access, which is one delay as the wire sees it,
//                   over every bit of the job; goal 1.03 x. Timing the gaps takes two
//                   clock reads a bit, which stay in the job's time (about 0.3 %); the
//                   clocked jobs run without them.
//
// The starts, repeated starts and stops (a few microseconds each) are in no floor. After the
// timed jobs one more read of 4 KB is decoded from the bench's line changes to show where
// its time goes; the timing checker's count of violations closes each mode (goal 0 when
// clocked).
//
//   build/perf/kestrin-programmer-perf [--quick] [--speed 100k|400k|delay]...
//                                      [--port-access-ns N]
//
// --quick takes the first 4 KB of the 24C256 instead of all 32 KB. --speed picks the modes to
// run (given again, more than one; 400k has no goals). --port-access-ns N sets the bench's
// PortAccessNs, so that every register access costs N ns as on a real port (about 1000): the
// clocked goals still apply, since the waits absorb the access time, but the delay loop's
// floor does not count port time, so the delay goal applies only at 0. The program exits 1
// when the contents differ or a goal is missed.

#include "LoadWays.h"
#include "PerfBench.h"
#include "SclWatch.h"
#include "chips/ChipCatalogue.h"
#include "eeprom/Programmer.h"
#include "eeprom/TransferPlan.h"
#include "sim/LineListener.h"
#include "wire/WireDecoder.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kestrin;
using bus::BusSpeed;
using perf::Clock;
using perf::Seconds;

constexpr int kBitsPerByte = 9; // eight bits and the acknowledge
constexpr int kDelaysPerBit = 3;
constexpr std::uint32_t kBreakdownBytes = 4096;

std::string ModeName(BusSpeed speed) {
    return speed == BusSpeed::DelayLoop ? "delay" : std::string(bus::OptionText(speed));
}

/// Bytes on the wire of a sequential read: each transfer sends the write address, the word
/// address and the read address before its data.
std::uint64_t ReadWireBytes(const chips::ChipInfo& chip, std::uint32_t length) {
    std::uint64_t bytes = 0;
    for (const auto& piece : eeprom::SplitReads(chip, 0, length))
        bytes += 2u + static_cast<unsigned>(chip.wordAddressBytes) + piece.length;
    return bytes;
}

/// Bytes on the wire of the page writes: the device address, the word address, the data.
std::uint64_t WriteWireBytes(const chips::ChipInfo& chip, std::uint32_t length) {
    std::uint64_t bytes = 0;
    for (const auto& page : eeprom::SplitWrites(chip, 0, length))
        bytes += 1u + static_cast<unsigned>(chip.wordAddressBytes) + page.length;
    return bytes;
}

/// The write cycle the bench gives the chip at `adr`, in seconds.
double WriteCycleSeconds(const sim::BenchConfig& config, std::uint8_t adr) {
    for (const sim::DeviceConfig& device : config.devices) {
        if (device.adr == adr) return device.writeTimeMs / 1000.0;
    }
    std::fprintf(stderr, "kestrin-programmer-perf: no device at %02X on the bench\n", adr);
    std::exit(2);
}

struct Job {
    double seconds = 0;
    double delayNs = 0; ///< on the delay loop, the job's mean delay
    double floor = 0;   ///< seconds
    std::string floorText;
};

struct ChipRun {
    const chips::ChipInfo* chip = nullptr;
    std::uint32_t length = 0;
    Job write, verify, read;
    bool equal = false;
};

/// Where the time of a read goes, from its decoded line changes.
struct Breakdown {
    std::uint32_t received = 0, sent = 0;
    double receivedUs = 0, sentUs = 0; ///< mean per byte with its acknowledge
    double outsideMs = 0;              ///< conditions, bus checks and between transfers
    int transfers = 0;
    double delayNs = 0;
};

struct ModeRun {
    BusSpeed speed = BusSpeed::Standard;
    std::int32_t delayCount = 0;
    ChipRun big, small;
    Breakdown breakdown;
    int violations = 0;
    std::string timingReport;
};

struct Changes final : sim::LineListener {
    void OnLineChange(const platform::LineChange& c) override { seen.push_back(c); }
    std::vector<platform::LineChange> seen;
};

class Runner {
  public:
    Runner(BusSpeed speed, const sim::BenchConfig& config)
        : speed_(speed), config_(config), bench_(config),
          watch_(bench_), services_{watch_, ticks_, beeper_, pump_} {
        // Clocked, the driver starts without a calibration, as kestrin-cli does; on the delay
        // loop it calibrates, as at `--delay auto`.
        if (Clocked()) services_.calibration = bus::DelayCalibration{};
        driver_.emplace(services_);
        driver_->SetSignalMap(platform::kPhilipsStandardMap);
        driver_->SetSpeed(speed);
        bench_.SetTimingMode(bus::ModeOf(speed));
        // The clocked figures are the driver's own: no clock read of the watch in between.
        watch_.SetWatching(!Clocked());
    }

    ModeRun Run(const chips::ChipInfo& big, std::uint32_t bigLength, const chips::ChipInfo& small) {
        ModeRun run;
        run.speed = speed_;
        run.delayCount = driver_->DelayCount();
        bench_.ResetTiming();
        run.big = RunChip(big, 0xAE, bigLength);
        run.small = RunChip(small, 0xA0, small.size);
        run.breakdown = BreakDown(big, 0xAE, std::min(bigLength, kBreakdownBytes));
        run.violations = bench_.Timing().TotalViolations();
        run.timingReport = bench_.TimingReport();
        while (!run.timingReport.empty() && run.timingReport.back() == '\n')
            run.timingReport.pop_back();
        return run;
    }

  private:
    bool Clocked() const { return speed_ != BusSpeed::DelayLoop; }

    /// One bit on the wire: a clock period, or three of the job's own delays.
    double BitSeconds(double delayNs) const {
        if (speed_ == BusSpeed::Fast) return 2.5e-6;
        if (speed_ == BusSpeed::Standard) return 10e-6;
        return kDelaysPerBit * delayNs * 1e-9;
    }
    std::string BitText(double delayNs) const {
        char text[64];
        if (Clocked()) {
            std::snprintf(text, sizeof text, "x 9 clocks of %.1f us", BitSeconds(0) * 1e6);
        } else {
            std::snprintf(text, sizeof text, "x 27 delays of %.3f us", delayNs / 1000.0);
        }
        return text;
    }

    template <typename Action> Job Time(Action action) {
        watch_.Take();
        const auto t0 = Clock::now();
        action();
        Job job;
        job.seconds = Seconds(t0);
        job.delayNs = watch_.Take().MeanNs();
        return job;
    }

    void ReadFloor(Job& job, const chips::ChipInfo& chip, std::uint32_t length) const {
        char text[160];
        const double bit = BitSeconds(job.delayNs);
        if (Clocked()) {
            job.floor = static_cast<double>(length) * kBitsPerByte * bit;
            std::snprintf(text, sizeof text, "%u data bytes %s", length, BitText(0).c_str());
        } else {
            const std::uint64_t bytes = ReadWireBytes(chip, length);
            job.floor = static_cast<double>(bytes) * kBitsPerByte * bit;
            std::snprintf(text, sizeof text, "%llu bytes on the wire %s",
                          static_cast<unsigned long long>(bytes), BitText(job.delayNs).c_str());
        }
        job.floorText = text;
    }

    void WriteFloor(Job& job, const chips::ChipInfo& chip, std::uint8_t adr,
                    std::uint32_t length) const {
        const std::uint64_t bytes = WriteWireBytes(chip, length);
        const std::size_t pages = eeprom::SplitWrites(chip, 0, length).size();
        const double cycle = WriteCycleSeconds(config_, adr);
        job.floor = static_cast<double>(bytes) * kBitsPerByte * BitSeconds(job.delayNs) +
                    static_cast<double>(pages) * cycle;
        char text[160];
        std::snprintf(text, sizeof text, "%llu bytes %s + %zu write cycles of %.0f ms",
                      static_cast<unsigned long long>(bytes), BitText(job.delayNs).c_str(), pages,
                      cycle * 1000);
        job.floorText = text;
    }

    ChipRun RunChip(const chips::ChipInfo& chip, std::uint8_t adr, std::uint32_t length) {
        ChipRun r;
        r.chip = &chip;
        r.length = length;
        const std::vector<std::uint8_t> data = perf::PseudoRandomBytes(length, 11);
        eeprom::Programmer programmer(*driver_, ticks_, chip, adr);
        const auto range = eeprom::ChipRange::Whole(0, data);
        eeprom::JobReport write, verify, read;
        std::vector<std::uint8_t> back(length);
        r.write = Time([&] { write = programmer.Write(range); });
        r.verify = Time([&] { verify = programmer.Verify(range); });
        r.read = Time([&] { read = programmer.Read(0, back); });
        WriteFloor(r.write, chip, adr, length);
        ReadFloor(r.verify, chip, length);
        ReadFloor(r.read, chip, length);
        r.equal = write.Completed() && verify.Completed() && verify.differences == 0 &&
                  read.Completed() && back == data;
        return r;
    }

    Breakdown BreakDown(const chips::ChipInfo& chip, std::uint8_t adr, std::uint32_t length) {
        Changes changes;
        bench_.AttachObserver(changes);
        changes.seen.reserve(std::size_t{length} * kBitsPerByte * 5);
        eeprom::Programmer programmer(*driver_, ticks_, chip, adr);
        std::vector<std::uint8_t> back(length);
        Breakdown b;
        b.delayNs = Time([&] { programmer.Read(0, back); }).delayNs;
        bench_.DetachObserver(changes);

        const wire::WireDecoding decoding = wire::DecodeWire(changes.seen, bus::ModeOf(speed_));
        double receivedNs = 0, sentNs = 0;
        bool reading = false;
        for (std::size_t e = 0; e + 1 < decoding.events.size(); ++e) {
            const wire::WireEvent& byte = decoding.events[e];
            const wire::WireEvent& ack = decoding.events[e + 1];
            if (byte.kind == wire::WireEventKind::Address) {
                reading = (byte.value & 1) != 0;
                b.transfers += reading ? 1 : 0; // one read address a transfer
            }
            const bool isByte =
                byte.kind == wire::WireEventKind::Address || byte.kind == wire::WireEventKind::Data;
            if (!isByte ||
                (ack.kind != wire::WireEventKind::Ack && ack.kind != wire::WireEventKind::Nack)) {
                continue;
            }
            const auto ns = static_cast<double>(ack.endNs - byte.beginNs);
            if (reading && byte.kind == wire::WireEventKind::Data) {
                ++b.received;
                receivedNs += ns;
            } else {
                ++b.sent;
                sentNs += ns;
            }
        }
        if (b.received) b.receivedUs = receivedNs / b.received / 1000.0;
        if (b.sent) b.sentUs = sentNs / b.sent / 1000.0;
        if (!changes.seen.empty()) {
            const auto span =
                static_cast<double>(changes.seen.back().timeNs - changes.seen.front().timeNs);
            b.outsideMs = (span - receivedNs - sentNs) / 1e6;
        }
        return b;
    }

    BusSpeed speed_;
    const sim::BenchConfig& config_;
    sim::Bench bench_;
    perf::SclWatch watch_;
    platform::SteadyTickCounter ticks_;
    platform::Beeper beeper_;
    perf::NoPump pump_;
    bus::TPI2CServices services_;
    std::optional<bus::TPI2C> driver_;
};

void PrintJob(const char* what, std::uint32_t bytes, const Job& job, bool delayLoop) {
    std::printf("  %-6s %6u bytes %8.3f s %7.0f B/s  ", what, bytes, job.seconds,
                bytes / job.seconds);
    if (delayLoop) std::printf("delay %.3f us  ", job.delayNs / 1000.0);
    std::printf("%.3f x floor %.3f s (%s)\n", job.seconds / job.floor, job.floor,
                job.floorText.c_str());
}

void PrintRun(const ModeRun& run, std::int32_t accessNs) {
    const bool delayLoop = run.speed == BusSpeed::DelayLoop;
    if (delayLoop) {
        std::printf("\ndelay loop, DelayCount %d (calibrated), port access %d ns:\n",
                    run.delayCount, accessNs);
    } else {
        std::printf("\nclocked at %s, port access %d ns:\n", ModeName(run.speed).c_str(), accessNs);
    }
    for (const ChipRun* c : {&run.big, &run.small}) {
        std::printf(" %s%s:\n", std::string(c->chip->name).c_str(),
                    c->equal ? "" : "  CONTENTS DIFFER");
        PrintJob("write", c->length, c->write, delayLoop);
        PrintJob("verify", c->length, c->verify, delayLoop);
        PrintJob("read", c->length, c->read, delayLoop);
    }
    const Breakdown& b = run.breakdown;
    std::printf(" where a %u-byte read's time goes (%d transfers", b.received, b.transfers);
    if (delayLoop)
        std::printf(", delay %.3f us, 27 delays %.1f us", b.delayNs / 1000.0,
                    27 * b.delayNs / 1000.0);
    std::printf("): received bytes %.2f us each with their acknowledge, sent bytes %.2f us "
                "each (%u), the rest %.3f ms (%.1f us a transfer: conditions, bus checks, "
                "between transfers)\n",
                b.receivedUs, b.sentUs, b.sent, b.outsideMs,
                b.transfers ? b.outsideMs * 1000.0 / b.transfers : 0.0);
    std::printf(" timing checker: %d violations (%s)\n", run.violations, run.timingReport.c_str());
}

/// Prints one goal's line; true when it is met.
bool Goal(const std::string& what, double ratio, double limit) {
    const bool met = ratio <= limit;
    std::printf("  %-34s %.4f x floor, goal <= %.2f: %s\n", what.c_str(), ratio, limit,
                met ? "PASS" : "MISS");
    return met;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool quick = false;
    std::vector<BusSpeed> speeds;
    std::int32_t accessNs = 0;
    const auto usage = [] {
        std::fprintf(stderr,
                     "usage: kestrin-programmer-perf [--quick] [--speed 100k|400k|delay]... "
                     "[--port-access-ns N]\n");
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--speed") == 0 && i + 1 < argc) {
            const std::string text = argv[++i];
            if (text == "delay") {
                speeds.push_back(BusSpeed::DelayLoop);
            } else if (const auto speed = bus::SpeedFromOption(text)) {
                speeds.push_back(*speed);
            } else {
                return usage();
            }
        } else if (std::strcmp(argv[i], "--port-access-ns") == 0 && i + 1 < argc) {
            char* end = nullptr;
            errno = 0;
            const long n = std::strtol(argv[++i], &end, 10);
            if (errno != 0 || *end != '\0' || end == argv[i] || n < 0 ||
                n > sim::kMaxPortAccessNs) {
                std::fprintf(stderr, "kestrin-programmer-perf: --port-access-ns takes 0 to %d\n",
                             sim::kMaxPortAccessNs);
                return 2;
            }
            accessNs = static_cast<std::int32_t>(n);
        } else {
            return usage();
        }
    }
    if (speeds.empty()) speeds = {BusSpeed::Standard, BusSpeed::DelayLoop};

    sim::BenchConfig config = sim::DefaultBenchConfig();
    config.portAccessNs = accessNs;
    const chips::ChipInfo& big = *chips::FindChip("24C256");
    const chips::ChipInfo& small = *chips::FindChip("24C02");
    const std::uint32_t bigLength = quick ? 4096 : big.size;
    const std::time_t now = std::time(nullptr);
    char utc[32] = "";
    std::strftime(utc, sizeof utc, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
    std::printf("kestrin-programmer-perf at %s: 24C256 %u bytes, 24C02 %u bytes, load average "
                "%s\n",
                utc, bigLength, small.size, perf::LoadAverage().c_str());

    std::vector<ModeRun> runs;
    for (const BusSpeed speed : speeds) {
        Runner runner(speed, config);
        runs.push_back(runner.Run(big, bigLength, small));
        PrintRun(runs.back(), accessNs);
        std::fflush(stdout);
    }

    std::printf("\ngoals (24C256):\n");
    bool ok = true;
    for (const ModeRun& run : runs) {
        ok = ok && run.big.equal && run.small.equal;
        const std::string mode = ModeName(run.speed);
        if (run.speed == BusSpeed::Standard) {
            ok = Goal(mode + " read", run.big.read.seconds / run.big.read.floor, 1.05) && ok;
            ok = Goal(mode + " write", run.big.write.seconds / run.big.write.floor, 1.05) && ok;
        } else if (run.speed == BusSpeed::DelayLoop) {
            if (accessNs == 0) {
                ok = Goal(mode + " read", run.big.read.seconds / run.big.read.floor, 1.03) && ok;
            } else {
                std::printf("  %-34s no goal with port access time: the delays do not count "
                            "it\n",
                            (mode + " read").c_str());
            }
        }
        if (run.speed != BusSpeed::DelayLoop) {
            const bool clean = run.violations == 0;
            std::printf("  %-34s %d, goal 0: %s\n", (mode + " timing violations").c_str(),
                        run.violations, clean ? "PASS" : "MISS");
            ok = ok && clean;
        }
    }
    for (const ModeRun& run : runs) {
        if (!run.big.equal || !run.small.equal)
            std::printf("contents at %s DIFFER\n", ModeName(run.speed).c_str());
    }
    std::printf("%s\n", ok ? "all goals met, contents written, verified and read back equal"
                           : "a goal missed or contents differ");
    return ok ? 0 : 1;
}
