// End to end on the simulated bench: a stored profile goes into the driver, which then reads a
// 24C02 whose contents are known, or fails when the profile does not fit the adapter's wiring.

#include "ProfileTestSupport.h"

#include "bus/TPI2C.h"
#include "platform/SignalMap.h"
#include "profiles/ProfileSelection.h"
#include "sim/Bench.h"
#include "tests/support/FakePorts.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <optional>

namespace {

using kestrin::platform::kMirTronicMap;
using kestrin::platform::kPhilipsStandardMap;
using kestrin::platform::SignalMap;

// The Philips table as first written, with SDA out on the status register.
const char* const kUnmendedPhilipsFile = "[Profiles]\nCount=1\nActiveProfile=0\n"
                                         "Profile0=Philips Standard\n[Profile0]\n"
                                         "1=1\n2=8\n3=1\n4=1\n5=8\n6=0\n7=2\n8=4\n9=0\n10=1\n"
                                         "11=4\n12=0\n13=0\n14=0\n15=0\n";

struct BenchCase {
    const char* name;
    SignalMap wiring;
    std::optional<const char*> settings; ///< nothing: the built-in profiles on first use
    const char* profile;
    bool reads; ///< the 24C02's contents come back
    /// What the bus check leaves in the status label. A profile for the other adapter passes
    /// it (its input bits happen to read high) and fails at the address, unacknowledged.
    const char* status;
};

void PrintTo(const BenchCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileOnBench : public ::testing::TestWithParam<BenchCase> {
  protected:
    kestrin::testing::SettingsFolder folder;
    kestrin::platform::IniFile ini{folder.Path()};
    kestrin::profiles::WorkingProfile profile;
    kestrin::testing::FakeMessageService messages;
    kestrin::profiles::ProfileStore store{profile, messages};
    kestrin::testing::SteppingTicks ticks;
    kestrin::platform::Beeper beeper;
    kestrin::testing::CountingPump pump;
    kestrin::platform::TextStatusLabel label;
};

TEST_P(ProfileOnBench, ReadsThe24C02OnlyWhenTheProfileFitsTheWiring) {
    const BenchCase& c = GetParam();
    std::array<std::uint8_t, 256> image{};
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const auto imagePath = folder.Path().parent_path() / "a0.bin";
    std::ofstream(imagePath, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), image.size());

    kestrin::sim::BenchConfig config = kestrin::sim::DefaultBenchConfig();
    config.wiring = c.wiring;
    for (auto& device : config.devices)
        if (device.adr == 0xA0) device.image = imagePath;
    kestrin::sim::Bench bench(config);
    kestrin::bus::TPI2C driver({bench, ticks, beeper, pump});
    driver.SetErrorLabel(&label);

    if (c.settings) folder.Put(*c.settings);
    store.SetIniFile(&ini);
    kestrin::profiles::SelectProfile(store, std::string(c.profile));
    store.ApplyToDriver(driver);

    std::array<std::uint8_t, 256> data{};
    const bool ok = driver.ReadBytes(0xA0, 0x00, 256, data);
    EXPECT_EQ(ok, c.reads) << label.Caption();
    EXPECT_EQ(label.Caption(), c.status);
    if (c.reads)
        EXPECT_EQ(data, image);
    else
        EXPECT_NE(data, image);
    EXPECT_EQ(bench.StrayWrites(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Wiring, ProfileOnBench,
    ::testing::Values(BenchCase{"PhilipsProfileOnPhilipsWiring", kPhilipsStandardMap, std::nullopt,
                                "Philips Standard", true, "I2C ok."},
                      BenchCase{"MirTronicProfileOnMirTronicWiring", kMirTronicMap, std::nullopt,
                                "Mir-Tronic", true, "I2C ok."},
                      BenchCase{"PhilipsProfileOnMirTronicWiring", kMirTronicMap, std::nullopt,
                                "Philips Standard", false, "I2C ok."},
                      BenchCase{"MirTronicProfileOnPhilipsWiring", kPhilipsStandardMap,
                                std::nullopt, "Mir-Tronic", false, "I2C ok."},
                      BenchCase{"UnmendedPhilipsTableOnPhilipsWiring", kPhilipsStandardMap,
                                kUnmendedPhilipsFile, "Philips Standard", false,
                                "I2C Error:SDA low "}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
