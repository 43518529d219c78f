// Where the default bench keeps its chips, and what happens when it cannot.
#include "backend/KeptBench.h"
#include "backend/OpenBackend.h"
#include "bus/TPI2C.h"
#include "sim/Bench.h"
#include "sim/Eeprom.h"
#include "support/FakePorts.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using kestrin::backend::DefaultBenchFolder;
using kestrin::backend::DefaultBenchKeptIn;
namespace fs = std::filesystem;

namespace {

// The 24C256 at AE gets one byte through the driver on what the backend opened, as a user's
// write would reach it.
bool WriteToTheLargeEeprom(kestrin::platform::PortIo& port, std::uint16_t address,
                           std::uint8_t value) {
    kestrin::testing::SteppingTicks ticks;
    kestrin::platform::Beeper beeper;
    kestrin::testing::CountingPump pump;
    kestrin::bus::TPI2C driver({port, ticks, beeper, pump});
    driver.SetSignalMap(kestrin::platform::kPhilipsStandardMap);
    driver.SetDelayCount(0);
    const std::array<std::uint8_t, 1> data{value};
    return driver.WriteBytes16(0xAE, address, 1, data);
}

TEST(KeptBench, LivesInTheStateFolderTheEnvironmentNames) {
    // The test entry point names a fresh folder for each test.
    const char* state = std::getenv("XDG_STATE_HOME");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(DefaultBenchFolder(), fs::path(state) / "kestrin" / "bench");
}

TEST(KeptBench, TheFolderIsMadeWhenMissing) {
    QTemporaryDir dir;
    const fs::path folder = fs::path(dir.path().toStdString()) / "state" / "kestrin" / "bench";
    std::string problem = "old";
    const auto config = DefaultBenchKeptIn(folder, problem);
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(config.devices.at(0).image, folder / "24c02-a0.bin");
}

TEST(KeptBench, AFolderThatCannotBeMadeLeavesTheChipsInMemoryAndSaysWhy) {
    QTemporaryDir dir;
    const fs::path blocker = fs::path(dir.path().toStdString()) / "state";
    std::ofstream(blocker) << "a file where the folder should go";
    std::string problem;
    const auto config = DefaultBenchKeptIn(blocker / "bench", problem);
    EXPECT_NE(
        problem.find("cannot keep the default bench's chips in " + (blocker / "bench").string()),
        std::string::npos)
        << problem;
    for (const auto& device : config.devices)
        EXPECT_TRUE(device.image.empty()) << device.type;

    DefaultBenchKeptIn({}, problem);
    EXPECT_NE(problem.find("no home folder"), std::string::npos) << problem;
}

// Both programs open the default bench through OpenBackend: what one run wrote, the next sees.
TEST(KeptBench, TheDefaultBenchOpenedAgainHoldsWhatTheLastOneWrote) {
    const kestrin::backend::BackendRequest sim{kestrin::backend::BackendMode::Simulated, ""};
    {
        auto first = kestrin::backend::OpenBackend(sim, [](const std::string&) {});
        ASSERT_NE(first.Bench, nullptr);
        EXPECT_EQ(first.KeepProblem, "");
        EXPECT_EQ(first.Bench->EepromAt(0xAE)->Memory()[0x1234], 0xFF);
        ASSERT_TRUE(WriteToTheLargeEeprom(*first.Port, 0x1234, 0x5A));
        kestrin::backend::AfterBusWork(first)();
    }
    auto second = kestrin::backend::OpenBackend(sim, [](const std::string&) {});
    EXPECT_EQ(second.Bench->EepromAt(0xAE)->Memory()[0x1234], 0x5A);
}

// A kept image the bench cannot use (larger than its chip, say) must not stop either program
// from starting: the chips run in memory, the problem is said, and the file stays untouched.
TEST(KeptBench, AnImageTheBenchCannotUseLeavesTheChipsInMemoryAndTheFileAlone) {
    const fs::path folder = DefaultBenchFolder();
    fs::create_directories(folder);
    const fs::path image = folder / "24c256-ae.bin";
    const std::string tooLong(32768 + 1, 'x');
    std::ofstream(image, std::ios::binary) << tooLong;

    const kestrin::backend::BackendRequest sim{kestrin::backend::BackendMode::Simulated, ""};
    kestrin::backend::ChosenBackend chosen;
    ASSERT_NO_THROW(chosen = kestrin::backend::OpenBackend(sim, [](const std::string&) {}));
    ASSERT_NE(chosen.Bench, nullptr);
    EXPECT_NE(chosen.KeepProblem.find(image.string()), std::string::npos) << chosen.KeepProblem;
    EXPECT_NE(chosen.KeepProblem.find("they start erased"), std::string::npos)
        << chosen.KeepProblem;

    ASSERT_TRUE(WriteToTheLargeEeprom(*chosen.Port, 0x0000, 0x5A));
    kestrin::backend::AfterBusWork(chosen)();
    std::ifstream in(image, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, tooLong);
}

} // namespace
