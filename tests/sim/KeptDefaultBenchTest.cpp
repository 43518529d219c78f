// The default bench whose chips keep their contents in a folder between runs.
#include "sim/KeptDefaultBench.h"
#include "TestMaster.h"
#include "sim/Bench.h"
#include "sim/BenchClock.h"
#include "sim/Eeprom.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

using kestrin::sim::Bench;
using kestrin::sim::DefaultBenchConfig;
using kestrin::sim::EraseKeptDefaultBench;
using kestrin::sim::KeptDefaultBenchConfig;
using kestrin::sim::KeptDefaultBenchImages;
using kestrin::sim::ManualBenchClock;
namespace fs = std::filesystem;

namespace {

// Runs benches on one temporary folder and checks which EEPROM contents survive from one bench to
// the next. Bytes go in through a TestMaster on the bench's port, and come back either from the
// chip's memory or over the bus. Images reach the folder when a bench is flushed or destroyed, so
// the order of scopes, Flush calls and erasures decides what each check can see. GoogleTest builds
// a new fixture for each test, so no test finds another's images.
class KeptBench : public ::testing::Test {
  protected:
    fs::path Folder() const { return dir.path().toStdString(); }
    QTemporaryDir dir;
    ManualBenchClock clock;
};

TEST_F(KeptBench, IsTheDefaultBenchWithEachEepromImageNamedByTypeAndAddress) {
    const auto kept = KeptDefaultBenchConfig(Folder());
    const auto plain = DefaultBenchConfig();
    // Fatal on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(kept.devices.size(), plain.devices.size());
    for (std::size_t i = 0; i < kept.devices.size(); ++i) {
        EXPECT_EQ(kept.devices[i].type, plain.devices[i].type);
        EXPECT_EQ(kept.devices[i].adr, plain.devices[i].adr);
    }
    EXPECT_EQ(KeptDefaultBenchImages(Folder()),
              (std::vector<fs::path>{Folder() / "24c02-a0.bin", Folder() / "24c256-ae.bin"}));
    EXPECT_TRUE(kept.devices[2].image.empty()) << "the PCF8574 has no memory to keep";
}

TEST_F(KeptBench, AByteWrittenInOneRunReadsBackInTheNextUntilErased) {
    {
        Bench first(KeptDefaultBenchConfig(Folder()), &clock);
        EXPECT_EQ(first.EepromAt(0xA0)->Memory()[0x10], 0xFF) << "a new folder: erased chips";
        kestrin::sim::test::TestMaster master(first, clock);
        EXPECT_TRUE(master.Write(0xA0, {0x10, 0x42}));
        // The 24C256 takes two address bytes, high byte first: 0x7F, 0xFF select 0x7FFF, the last
        // of its 32768 bytes, and 0x5A is the data. The 24C02 above takes one address byte.
        EXPECT_TRUE(master.Write(0xAE, {0x7F, 0xFF, 0x5A}));
    } // the bench writes its images when it ends, as after a run
    {
        Bench second(KeptDefaultBenchConfig(Folder()), &clock);
        EXPECT_EQ(second.EepromAt(0xA0)->Memory()[0x10], 0x42);
        EXPECT_EQ(second.EepromAt(0xAE)->Memory()[0x7FFF], 0x5A);
    }
    // A foreign file beside the images shows that erasing goes by the image names and does not
    // empty the folder.
    std::ofstream(Folder() / "notes.txt") << "not the bench's";
    EXPECT_EQ(EraseKeptDefaultBench(Folder()), KeptDefaultBenchImages(Folder()));
    EXPECT_TRUE(fs::exists(Folder() / "notes.txt"));
    Bench third(KeptDefaultBenchConfig(Folder()), &clock);
    EXPECT_EQ(third.EepromAt(0xA0)->Memory()[0x10], 0xFF);
    EXPECT_EQ(EraseKeptDefaultBench(Folder()), std::vector<fs::path>{}) << "nothing left to erase";
}

// Two benches on one folder, as two programs on the default bench: each keeps what it wrote,
// whatever the other wrote back meanwhile, and each sees the other's write at its next read.
TEST_F(KeptBench, TwoBenchesOnOneFolderAreOneChip) {
    ManualBenchClock otherClock;
    Bench first(KeptDefaultBenchConfig(Folder()), &clock);
    Bench second(KeptDefaultBenchConfig(Folder()), &otherClock);
    kestrin::sim::test::TestMaster one(first, clock);
    kestrin::sim::test::TestMaster two(second, otherClock);
    EXPECT_TRUE(one.Write(0xA0, {0x10, 0x42}));
    clock.AdvanceMs(10);
    EXPECT_TRUE(two.Write(0xA0, {0x11, 0x43}));
    otherClock.AdvanceMs(10);
    // Puts 0x42 on disk while the second bench's 0x43 is still unflushed, so the read below has to
    // combine file and memory.
    first.Flush();
    EXPECT_EQ(two.ReadAt(0xA0, {0x10}, 2), (std::vector<std::uint8_t>{0x42, 0x43}))
        << "the second sees the first's byte beside its own";
    second.Flush();
    EXPECT_EQ(one.ReadAt(0xA0, {0x10}, 2), (std::vector<std::uint8_t>{0x42, 0x43}));
    // Built while the other two still run, so it can only know what their flushes put in the file.
    Bench third(KeptDefaultBenchConfig(Folder()), &clock);
    EXPECT_EQ(third.EepromAt(0xA0)->Memory()[0x10], 0x42);
    EXPECT_EQ(third.EepromAt(0xA0)->Memory()[0x11], 0x43);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder()))
        names.push_back(entry.path().filename().string());
    // The 24C256 was never written and so has no image; a leftover temporary file would also show
    // up here.
    EXPECT_EQ(names, std::vector<std::string>{"24c02-a0.bin"});
}

TEST_F(KeptBench, AnImageRemovedWhileABenchRunsReadsErased) {
    Bench first(KeptDefaultBenchConfig(Folder()), &clock);
    kestrin::sim::test::TestMaster one(first, clock);
    EXPECT_TRUE(one.Write(0xA0, {0x10, 0x42}));
    clock.AdvanceMs(10);
    // Without this flush there would be no image yet for the erasure to remove.
    first.Flush();
    EraseKeptDefaultBench(Folder());
    EXPECT_EQ(one.ReadAt(0xA0, {0x10}, 1), std::vector<std::uint8_t>{0xFF});
    first.Flush();
    EXPECT_FALSE(fs::exists(Folder() / "24c02-a0.bin")) << "nothing written, nothing to keep";
}

} // namespace
