// Measures the dump's byte-by-byte image transfers on the simulated bench, on the real clock:
// a 32767-byte image loaded into the 24C256 at AE (one write per byte, then acknowledge polling
// through the chip's 5 ms write cycle) and saved back (one random read per byte).
//
//   build/perf/kestrin-dump-perf [--calibrated] [bytes]
//
// Without --calibrated the bus runs with DelayCount 0 (as fast as the bench takes it), so the
// figure is the write cycles plus the program's own cost; with it, the delay is the calibrated
// one and the bus runs near standard-mode speed, as on a real port.

#include "PerfBench.h"
#include "eeprom/EepromAccess.h"
#include "eeprom/ImageTransfer.h"
#include "sim/Eeprom.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace kestrin;
using perf::Clock;
using perf::Seconds;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool calibrated = false;
    std::int32_t bytes = 32767;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--calibrated") == 0) {
            calibrated = true;
        } else {
            bytes = std::atoi(argv[i]);
            if (bytes < 1 || bytes > 32767) {
                std::fprintf(stderr, "Error: byte count must be 1 to 32767, not '%s'\n", argv[i]);
                return 2;
            }
        }
    }

    perf::PerfBench rig;
    bus::TPI2C& i2c = rig.driver;
    platform::TickCounter& ticks = rig.ticks;
    if (!calibrated) i2c.SetDelayCount(0);

    QTemporaryDir dir;
    const std::filesystem::path image = std::filesystem::path(dir.path().toStdString()) / "in.bin";
    const std::filesystem::path back = std::filesystem::path(dir.path().toStdString()) / "out.bin";
    const std::vector<std::uint8_t> data =
        perf::PseudoRandomBytes(static_cast<std::size_t>(bytes), 1);
    std::ofstream(image, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));

    constexpr std::uint8_t kDevice = 0xAE;
    const auto loadStart = Clock::now();
    const auto written = eeprom::LoadImage(image, bytes, [&](std::int32_t adr, std::uint8_t b) {
        eeprom::WriteEepromByte(i2c, ticks, kDevice, eeprom::AddressType::Bits16, adr, b);
    });
    const double loadSeconds = Seconds(loadStart);

    const auto saveStart = Clock::now();
    eeprom::SaveImage(back, bytes, [&](std::int32_t adr) {
        std::uint8_t b = 0xFF;
        eeprom::ReadEepromByte(i2c, kDevice, eeprom::AddressType::Bits16, adr, b);
        return b;
    });
    const double saveSeconds = Seconds(saveStart);

    std::ifstream in(back, std::ios::binary);
    const std::vector<std::uint8_t> saved{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const bool equal = saved == data;
    std::printf("delay: %s (DelayCount %d)\n", calibrated ? "calibrated" : "none",
                static_cast<int>(i2c.DelayCount()));
    std::printf("load:  %d bytes in %.2f s (%.3f ms per byte)\n", static_cast<int>(written),
                loadSeconds, 1000.0 * loadSeconds / written);
    std::printf("save:  %d bytes in %.2f s (%.3f ms per byte)\n", static_cast<int>(bytes),
                saveSeconds, 1000.0 * saveSeconds / bytes);
    std::printf("round trip: %.2f s, files %s\n", loadSeconds + saveSeconds,
                equal ? "equal" : "DIFFER");
    return equal ? 0 : 1;
}
