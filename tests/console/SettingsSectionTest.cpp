// The Settings section: how each stored value reads back, what is written, and a write that
// fails half way.
#include "console/SettingsSection.h"

#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kestrin::console {
namespace {

// Checks the stored choices against a real ini file in a temporary directory. The reading tests
// write raw text first and then ask the readers, so what the file holds and how it is understood
// are checked apart; the writing tests go through the Store functions and read the result back.
// One brake key serves two readers, one for a delay count and one for a clocked speed, and a text
// means something to one of them at most. Text that no reader understands gives the default
// instead of an error.
class SettingsFileFixture : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a path in a
    // directory that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void Write(const std::string& text) { testing::WriteBytes(path, text); }

    // The order of these three matters: the path is made from the directory and the ini object
    // from the path. Destruction runs the other way, so the directory is removed last.
    QTemporaryDir dir;
    std::filesystem::path path = std::filesystem::path(dir.path().toStdString()) / "kestrin.ini";
    // Built before a test writes its text, so the tests rely on the values being read from the
    // file later than at construction.
    platform::IniFile ini{path};
};

struct BrakeCase {
    const char* name;
    const char* stored;
    std::optional<std::int32_t> delay;                 ///< nothing: the calibrated delay
    // Empty unless a case names a speed, so each plain count or word is also checked for not being
    // taken as a clocked timing.
    std::optional<bus::BusSpeed> speed = std::nullopt; ///< a clocked timing instead
};

void PrintTo(const BrakeCase& c, std::ostream* os) {
    const auto shown = [](const char* s) { return s ? s : "(none)"; };
    *os << c.name << ": stored '" << shown(c.stored) << "'";
}

class StoredBrakeTest : public SettingsFileFixture,
                        public ::testing::WithParamInterface<BrakeCase> {};

TEST_P(StoredBrakeTest, ReadsAsTheDelayOrTheCalibratedOne) {
    Write(std::string("[Settings]\r\nBrake=") + GetParam().stored + "\r\n");
    EXPECT_EQ(ReadStoredBrake(ini), GetParam().delay) << GetParam().stored;
    EXPECT_EQ(ReadStoredBrakeSpeed(ini), GetParam().speed) << GetParam().stored;
}

// "$10" is read as hex and gives 16. The range ends at 65535, and a value outside it counts as
// nothing stored instead of being pulled to the nearest end. The unit decides between the readers:
// "100" is a count of 100, "100 kHz" a speed, and "200 kHz" neither.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredBrakeTest,
    ::testing::Values(
        BrakeCase{"Auto", "Auto:", std::nullopt}, BrakeCase{"LowerAuto", "auto", std::nullopt},
        BrakeCase{"UpperAuto", "AUTO:", std::nullopt},
        BrakeCase{"AutoWithCount", "Auto: 12", std::nullopt}, BrakeCase{"Number", "40000", 40000},
        BrakeCase{"Zero", "0", 0}, BrakeCase{"LeadingBlanks", "  500", 500},
        BrakeCase{"Dollar", "$10", 16}, BrakeCase{"Word", "fast", std::nullopt},
        BrakeCase{"Negative", "-5", std::nullopt}, BrakeCase{"AboveRange", "65536", std::nullopt},
        BrakeCase{"TopOfRange", "65535", 65535},
        // A clocked timing: no count, so a reader that
        // knows none falls back to the calibrated delay.
        BrakeCase{"Standard", "100 kHz", std::nullopt, bus::BusSpeed::Standard},
        BrakeCase{"Fast", "400 kHz", std::nullopt, bus::BusSpeed::Fast},
        BrakeCase{"FastSqueezed", "400khz", std::nullopt, bus::BusSpeed::Fast},
        BrakeCase{"OtherRate", "200 kHz", std::nullopt},
        BrakeCase{"BareNumberIsACount", "100", 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileFixture, AWordStoredAsBrakeStaysInTheFile) {
    Write("[Settings]\r\nBrake=fast\r\n");
    EXPECT_EQ(ReadStoredBrake(ini), std::nullopt);
    // Reading falls back to the calibrated delay without putting anything in place of the word, so
    // the user's text is still there afterwards.
    EXPECT_EQ(ini.ReadString(kSettingsSection, kBrakeKey, ""), "fast");
}

TEST_F(SettingsFileFixture, AClockedTimingIsStoredAsItsListText) {
    StoreBrakeSpeed(ini, bus::BusSpeed::Fast);
    EXPECT_EQ(ini.ReadString(kSettingsSection, kBrakeKey, ""), "400 kHz");
    StoreBrakeSpeed(ini, bus::BusSpeed::Standard);
    EXPECT_EQ(ini.ReadString(kSettingsSection, kBrakeKey, ""), "100 kHz");
    // The key now holds "100 kHz". The count reader must not take the leading 100 as a delay.
    EXPECT_EQ(ReadStoredBrake(ini), std::nullopt);
}

TEST_F(SettingsFileFixture, FirstStartGivesTheDefaults) {
    EXPECT_EQ(ReadStoredPort(ini), "LPT1");
    EXPECT_EQ(ReadStoredBrake(ini), std::nullopt);
    EXPECT_FALSE(ReadStoredSendAll(ini));
    EXPECT_EQ(ReadStoredBeepCount(ini), 0);
    EXPECT_FALSE(std::filesystem::exists(path)); // reading creates nothing
}

struct SendAllCase {
    const char* name;
    const char* stored;
    bool ticked;
};

void PrintTo(const SendAllCase& c, std::ostream* os) {
    const auto shown = [](const char* s) { return s ? s : "(none)"; };
    *os << c.name << ": stored '" << shown(c.stored) << "'";
}

class StoredSendAllTest : public SettingsFileFixture,
                          public ::testing::WithParamInterface<SendAllCase> {};

TEST_P(StoredSendAllTest, AnyNumberButZeroTicks) {
    // Section and key are in lower case here, so the cases also show that names are found whatever
    // their case.
    Write(std::string("[settings]\r\nsendall=") + GetParam().stored + "\r\n");
    EXPECT_EQ(ReadStoredSendAll(ini), GetParam().ticked) << GetParam().stored;
}

// The value is read as a number, with 0x1 as hex. "yes" is no number and so leaves the box
// unticked.
INSTANTIATE_TEST_SUITE_P(Values, StoredSendAllTest,
                         ::testing::Values(SendAllCase{"One", "1", true},
                                           SendAllCase{"Two", "2", true},
                                           SendAllCase{"HexOne", "0x1", true},
                                           SendAllCase{"Zero", "0", false},
                                           SendAllCase{"Word", "yes", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BeepCase {
    const char* name;
    const char* stored;
    std::int16_t count;
};

void PrintTo(const BeepCase& c, std::ostream* os) {
    const auto shown = [](const char* s) { return s ? s : "(none)"; };
    *os << c.name << ": stored '" << shown(c.stored) << "'";
}

class StoredBeepCountTest : public SettingsFileFixture,
                            public ::testing::WithParamInterface<BeepCase> {};

TEST_P(StoredBeepCountTest, TakesTheLow16BitsSigned) {
    Write(std::string("[Settings]\r\nBeepCount=") + GetParam().stored + "\r\n");
    EXPECT_EQ(ReadStoredBeepCount(ini), GetParam().count) << GetParam().stored;
}

// 65535 is FFFF in 16 bits, which is -1 when signed; 65539 is 65536 + 3, of which 3 is left. A
// word that is no number counts as 0.
INSTANTIATE_TEST_SUITE_P(Values, StoredBeepCountTest,
                         ::testing::Values(BeepCase{"Three", "3", 3},
                                           BeepCase{"MinusTwo", "-2", -2},
                                           BeepCase{"AllOnes", "65535", -1},
                                           BeepCase{"Wraps", "65539", 3},
                                           BeepCase{"Word", "many", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileFixture, WritesKeepTheOtherSectionsAndReadBack) {
    Write("; my bench\r\n[Profiles]\r\nCount=2\r\n");
    // Takes a whole list entry but stores only the name in front of the blank, so LPT2 reads back
    // without 0278. A bare address such as 378 below is kept as it is.
    StorePortChoice(ini, "LPT2 0278");
    StoreBrakeCount(ini, 500);
    StoreSendAll(ini, true);
    EXPECT_EQ(ReadStoredPort(ini), "LPT2");
    EXPECT_EQ(ReadStoredBrake(ini), 500);
    EXPECT_TRUE(ReadStoredSendAll(ini));
    // Replaces the 500 stored above, and no count is written behind "Auto:".
    StoreAutoBrake(ini);
    StorePortChoice(ini, "378");
    EXPECT_EQ(ini.ReadString(kSettingsSection, kBrakeKey, ""), "Auto:");
    EXPECT_EQ(ReadStoredPort(ini), "378");
    const std::string text = testing::ReadBytes(path);
    // The comment, the foreign section and its line breaks must still stand together byte for byte
    // after five writes.
    EXPECT_NE(text.find("; my bench\r\n[Profiles]\r\nCount=2\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SendAll=1"), std::string::npos) << text;
}

TEST_F(SettingsFileFixture, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
    const std::string old = "[Settings]\r\nPort=LPT1\r\n";
    Write(old);
    // A file-size limit below what the new file needs makes its writing fail before the
    // new file could replace the old one, as a full disk would.
    std::string message;
    // The old file has 23 bytes and fits the limit of 64; the 200 digits of the new port value
    // alone go beyond it.
    ASSERT_TRUE(testing::WithFileSizeLimit(64, [&] {
        try {
            StorePortChoice(ini, std::string(200, '3'));
        } catch (const platform::SettingsFileError& e) {
            // Kept for the checks after the limited call. If nothing is thrown the message stays
            // empty, the path is not found in it and the test fails.
            message = e.what();
        }
    }));

    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    EXPECT_EQ(testing::ReadBytes(path), old);
    // The same ini object still gives the old port, so the value that could not be saved does not
    // linger in memory either.
    EXPECT_EQ(ReadStoredPort(ini), "LPT1");
}

} // namespace
} // namespace kestrin::console
