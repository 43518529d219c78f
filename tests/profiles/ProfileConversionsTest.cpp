// The default-output texts, and the maps the built-in tables give.

#include "profiles/ProfileConversions.h"
#include "platform/SignalMap.h"
#include "platform/WiringTable.h"
#include "profiles/BuiltInProfiles.h"
#include "profiles/ProfileMapping.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace kestrin::profiles;
using kestrin::platform::SignalMap;

// Checks how a profile's texts and selector numbers become the driver's bytes and signal map, and
// back, with neither a settings file nor a driver object. Single texts go through TextToByte and
// ByteToText. Whole profiles go through ApplyProfile, which carries a WorkingProfile into a
// DriverProfile, and ReadProfile, which carries one the other way. The last test joins these two
// into a round trip, so a change to one direction usually needs its counterpart in the other.
struct TextCase {
    const char* name;
    const char* text;
    // Without a value the text must be refused, which is a different result from a valid 0x00.
    std::optional<std::uint8_t> byte;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << "'" << c.text << "'";
}

class TextToByteTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextToByteTable, ReadsHexBehindDollarZero) {
    EXPECT_EQ(TextToByte(GetParam().text), GetParam().byte) << "'" << GetParam().text << "'";
}

// Accepted texts are bare hex digits worth up to 32 bits, of which the low byte is kept: "1ff" is
// 0x1FF and gives 0xFF, "100" gives 0x00. A value that needs 33 bits is refused, not cut, and so
// are prefixes, signs and spaces. An empty text counts as 0.
INSTANTIATE_TEST_SUITE_P(
    Defaults, TextToByteTable,
    ::testing::Values(
        TextCase{"Empty", "", 0x00}, TextCase{"LowerCase", "ff", 0xFF},
        TextCase{"UpperCase", "FF", 0xFF}, TextCase{"EightDigits", "000000ff", 0xFF},
        TextCase{"NineBitsKeepsTheLowByte", "1ff", 0xFF}, TextCase{"HundredIsZero", "100", 0x00},
        TextCase{"ThirtyTwoBits", "FFFFFFFF", 0xFF}, TextCase{"OneDigit", "a", 0x0A},
        TextCase{"MoreThanThirtyTwoBits", "1FFFFFFFF", std::nullopt},
        TextCase{"CPrefix", "0x12", std::nullopt}, TextCase{"LeadingSpace", " 12", std::nullopt},
        TextCase{"TrailingSpace", "12 ", std::nullopt}, TextCase{"NotHex", "G1", std::nullopt},
        TextCase{"Sign", "-1", std::nullopt}, TextCase{"PlusSign", "+1", std::nullopt},
        TextCase{"DollarPrefix", "$12", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ByteToText, GivesTwoUpperCaseDigits) {
    EXPECT_EQ(ByteToText(0x0A), "0A");
    EXPECT_EQ(ByteToText(0xFF), "FF");
    EXPECT_EQ(ByteToText(0x00), "00");
    // Every byte has to survive the way to text and back; a refused text would compare unequal to
    // the number too.
    for (int value = 0; value < 256; ++value)
        EXPECT_EQ(TextToByte(ByteToText(static_cast<std::uint8_t>(value))), value);
}

TEST(BuiltInProfiles, GiveExactlyTheDriversMapsForTheirWiring) {
    EXPECT_EQ(TableToSignalMap(kPhilipsStandardProfile.table),
              kestrin::platform::kPhilipsStandardMap);
    // The Mir-Tronic table keeps "BaseAdr+1" for SCL in, whose mask is 0: never read.
    EXPECT_TRUE(kestrin::platform::SameWiring(TableToSignalMap(kMirTronicProfile.table),
                                              kestrin::platform::kMirTronicMap));
    // SameWiring accepts the row above, so its exact content is pinned here: selectors 1, 0, 0
    // give offset 1, mask 0x00 and not inverted.
    EXPECT_EQ(TableToSignalMap(kMirTronicProfile.table).SclIn,
              (kestrin::platform::LineEntry{1, 0x00, false}));
    EXPECT_STREQ(kPhilipsStandardProfile.name, "Philips Standard");
    EXPECT_STREQ(kMirTronicProfile.name, "Mir-Tronic");
}

TEST(BuiltInProfiles, PhilipsDrivesSdaFromAWritableRegister) {
    // BaseAdr+1 is the status register: nothing written there reaches the adapter.
    const SignalMap map = TableToSignalMap(kPhilipsStandardProfile.table);
    EXPECT_NE(map.SdaOut.PortAdr, 1);
    EXPECT_NE(map.SclOut.PortAdr, 1);
}

// Builds a working profile as if the table had been loaded. Selector tags run from 1 and table
// entries from 0, hence table[tag - 1].
WorkingProfile ProfileOf(const ProfileTable& table, std::string d0, std::string d2) {
    WorkingProfile p;
    for (int tag = 1; tag <= kSelectorCount; ++tag)
        p.SetSelector(tag, table[tag - 1]);
    p.default0 = std::move(d0);
    p.default2 = std::move(d2);
    return p;
}

// The driver starts with the other adapter's map, so equality afterwards shows that the rows were
// really replaced.
TEST(ApplyProfile, SetsBothInitialValuesAndEveryRow) {
    DriverProfile driver;
    driver.map = kestrin::platform::kMirTronicMap;
    EXPECT_EQ(ApplyProfile(ProfileOf(kPhilipsStandardProfile.table, "", "1ff"), driver),
              ApplyOutcome::Applied);
    EXPECT_EQ(driver.map, kestrin::platform::kPhilipsStandardMap);
    EXPECT_EQ(driver.initialPortValue0, 0x00);
    EXPECT_EQ(driver.initialPortValue2, 0xFF);
}

// ApplyProfile works in order: first text, second text, then the map. A bad first text therefore
// changes nothing, while a bad second one leaves the first value already set, here 0x3C from "3c".
TEST(ApplyProfile, AnInvalidSecondTextKeepsTheFirstValueAndTheOldMap) {
    DriverProfile driver;
    driver.initialPortValue0 = 0x11;
    driver.initialPortValue2 = 0x22;
    const DriverProfile before = driver;
    EXPECT_EQ(ApplyProfile(ProfileOf(kPhilipsStandardProfile.table, "G1", "00"), driver),
              ApplyOutcome::InvalidDefaults);
    EXPECT_EQ(driver, before);
    EXPECT_EQ(ApplyProfile(ProfileOf(kPhilipsStandardProfile.table, "3c", "0x12"), driver),
              ApplyOutcome::InvalidDefaults);
    EXPECT_EQ(driver.initialPortValue0, 0x3C);
    EXPECT_EQ(driver.initialPortValue2, 0x22);
    EXPECT_EQ(driver.map, before.map);
}

// Selector -1 means no item is chosen. The third column counts as inverted unless it is 0, so -1
// gives true there, while offset and mask fall back to zero.
TEST(ApplyProfile, UnselectedSelectorsGiveOffsetZeroMaskZeroAndInverted) {
    WorkingProfile p;
    p.selectors.fill(-1);
    DriverProfile driver;
    ASSERT_EQ(ApplyProfile(p, driver), ApplyOutcome::Applied);
    for (const auto& entry : {driver.map.SdaOut, driver.map.SdaIn, driver.map.SclOut,
                              driver.map.SclIn, driver.map.ChargePump})
        EXPECT_EQ(entry, (kestrin::platform::LineEntry{0, 0x00, true}));
}

TEST(ReadProfile, ShowsTheDriversValuesAndNoneForSeveralBits) {
    DriverProfile driver;
    driver.map = kestrin::platform::kPhilipsStandardMap;
    // Two bits set, 0x18, match no single-bit item, so selector 2 shows item 0. An offset without
    // an item, such as 7 below, gives -1 instead.
    driver.map.SdaOut.Mask = 0x18;
    driver.map.SclIn.PortAdr = 7;
    driver.initialPortValue0 = 0x0A;
    driver.initialPortValue2 = 0xC3;
    WorkingProfile p;
    p.names = {"Kept"};
    p.selected = 0;
    ReadProfile(driver, p);
    // Three selectors per line, in the order SDA out, SDA in, SCL out, SCL in, charge pump:
    // offset, mask item, inverted. Mask item n stands for bit n - 1, so 8 is 0x80.
    EXPECT_EQ(p.selectors, (std::array<int, 15>{0, 0, 1, 1, 8, 0, 2, 4, 0, -1, 4, 0, 0, 0, 0}));
    EXPECT_EQ(p.default0, "0A");
    EXPECT_EQ(p.default2, "C3");
    // The driver knows nothing of the profile list, so ReadProfile must leave names and selection
    // alone.
    EXPECT_EQ(p.names, std::vector<std::string>{"Kept"});
    EXPECT_EQ(p.selected, 0);
}

TEST(ReadProfile, ThenApplyGivesTheSameMapForEveryBuiltIn) {
    for (const auto& builtIn : kBuiltInProfiles) {
        DriverProfile driver;
        driver.map = TableToSignalMap(builtIn.table);
        // Differs from the other initial value, so the comparison below also notices if the two
        // are swapped.
        driver.initialPortValue0 = 0x5A;
        WorkingProfile p;
        ReadProfile(driver, p);
        DriverProfile again;
        ASSERT_EQ(ApplyProfile(p, again), ApplyOutcome::Applied);
        EXPECT_EQ(again, driver) << builtIn.name;
    }
}

} // namespace
