// The store against a real driver: what ApplyToDriver and ReadFromDriver move, and that
// neither touches the port.

#include "ProfileTestSupport.h"

#include "bus/TPI2C.h"
#include "platform/SignalMap.h"
#include "tests/support/FakePorts.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kestrin::platform::kMirTronicMap;
using kestrin::platform::kPhilipsStandardMap;
using kestrin::profiles::ProfileStore;
using kestrin::profiles::WorkingProfile;

// Runs a ProfileStore against a TPI2C whose port only records. Profiles come from the store's
// settings folder into the shared working profile, and ApplyToDriver or ReadFromDriver moves them
// to or from the driver. The fixture hands the store its settings file before a test begins, and
// the tests then look at the driver's properties, the messages shown and the port log.
class StoreWithDriver : public ::testing::Test {
  protected:
    StoreWithDriver() {
        driver = std::make_unique<kestrin::bus::TPI2C>(
            kestrin::bus::TPI2CServices{port, ticks, beeper, pump});
        // Drops whatever building the driver may have logged, so that an empty log later speaks
        // only for the calls made in the test.
        port.log.clear();
        store.SetIniFile(&ini);
    }
    kestrin::testing::SettingsFolder folder;
    // Takes its path from folder, which must therefore be declared before it.
    kestrin::platform::IniFile ini{folder.Path()};
    WorkingProfile profile;
    kestrin::testing::FakeMessageService messages;
    ProfileStore store{profile, messages};
    kestrin::testing::RecordingPort port;
    kestrin::testing::SteppingTicks ticks;
    kestrin::platform::Beeper beeper;
    kestrin::testing::CountingPump pump;
    // Declared last and so destroyed first, while the port, ticks, beeper and pump it was given
    // still exist.
    std::unique_ptr<kestrin::bus::TPI2C> driver;
};

TEST_F(StoreWithDriver, EachBuiltInProfileGivesTheDriverItsMapWithoutTouchingThePort) {
    store.LoadProfiles();
    // Not a value the profile holds, so the 0xFF below must have come from ApplyToDriver.
    driver->SetInitialPortValue0(0x12);
    store.ApplyToDriver(*driver);
    EXPECT_EQ(driver->SignalMap(), kPhilipsStandardMap);
    EXPECT_EQ(driver->InitialPortValue0(), 0xFF);
    EXPECT_EQ(driver->InitialPortValue2(), 0xFF);

    // Takes the section name, numbered from 0: the second built-in, Mir-Tronic.
    store.LoadProfile("Profile1");
    store.ApplyToDriver(*driver);
    EXPECT_EQ(driver->SdaOutMask(), kMirTronicMap.SdaOut.Mask);
    EXPECT_EQ(driver->SignalMap().SclOut, kMirTronicMap.SclOut);
    EXPECT_EQ(driver->ChargePumpMask(), 0x01);
    EXPECT_EQ(driver->SclInMask(), 0x00);
    EXPECT_TRUE(port.log.empty());
    EXPECT_TRUE(messages.messages.empty());
}

struct InvalidCase {
    const char* default0;
    const char* default2;
    // The first text is applied before the second is checked: 0x33 stays if the first is bad,
    // otherwise its own value shows, as 0x5A for "5a".
    std::uint8_t initial0After;
};

TEST_F(StoreWithDriver, InvalidDefaultTextsShowTheMessageAndLeaveTheMap) {
    for (const InvalidCase c : {InvalidCase{"0x12", "FF", 0x33}, InvalidCase{" 12", "00", 0x33},
                                InvalidCase{"G1", "00", 0x33}, InvalidCase{"5a", "G1", 0x5A},
                                InvalidCase{"", "1 2", 0x00}}) {
        // Set again in every round, since a round with a valid first text leaves its value in the
        // driver. Neither 0x33 nor 0x44 is the value of one of the texts.
        driver->SetSignalMap(kMirTronicMap);
        driver->SetInitialPortValue0(0x33);
        driver->SetInitialPortValue2(0x44);
        messages.messages.clear();
        store.LoadProfile("Profile0"); // no file: every selector at its first item
        // Typed in after the load, so that these texts and not loaded ones reach ApplyToDriver.
        profile.default0 = c.default0;
        profile.default2 = c.default2;
        store.ApplyToDriver(*driver);
        ASSERT_EQ(messages.messages.size(), 1u) << c.default0 << "/" << c.default2;
        EXPECT_EQ(messages.messages[0].text, "Invalid default values.");
        EXPECT_EQ(messages.messages[0].caption, "Error");
        EXPECT_EQ(driver->SignalMap(), kMirTronicMap) << c.default0 << "/" << c.default2;
        EXPECT_EQ(driver->InitialPortValue0(), c.initial0After) << c.default0;
        EXPECT_EQ(driver->InitialPortValue2(), 0x44);
        EXPECT_EQ(profile.default0, c.default0); // the working profile keeps what was typed
    }
}

TEST_F(StoreWithDriver, ReadFromDriverShowsItsValuesAndKeepsTheProfileList) {
    store.LoadProfiles();
    store.AddProfile("Mine");
    driver->SetSignalMap(kPhilipsStandardMap);
    driver->SetInitialPortValue0(0x0A);
    driver->SetSdaOutMask(0x18);
    driver->SetChargePumpPortAdr(3);
    store.ReadFromDriver(*driver);
    EXPECT_EQ(profile.default0, "0A");
    // The test never sets this value, so it is the one the driver starts with.
    EXPECT_EQ(profile.default2, "FF");
    EXPECT_EQ(profile.Selector(2), 0); // two bits: "None"
    // Offset 3 is not among the items 0 to 2, so the charge pump's offset selector is left
    // unselected.
    EXPECT_EQ(profile.Selector(13), -1);
    EXPECT_EQ(profile.Selector(7), 2);
    EXPECT_EQ(profile.Selector(8), 4);
    // AddProfile made "Mine" the third and selected entry; reading from the driver must not
    // disturb that.
    EXPECT_EQ(profile.selected, 2);
    EXPECT_EQ(profile.names.size(), 3u);
    EXPECT_TRUE(port.log.empty());
}

} // namespace
