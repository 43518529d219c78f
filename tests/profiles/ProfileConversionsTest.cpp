// The selector conversions, the default-output texts, and the maps the built-in tables give.

#include "profiles/ProfileConversions.h"
#include "platform/SignalMap.h"
#include "profiles/BuiltInProfiles.h"
#include "profiles/ProfileMapping.h"

#include <gtest/gtest.h>

#include <bit>
#include <optional>

namespace {

using namespace kestrin::profiles;
using kestrin::platform::SignalMap;

TEST(SelectorConversions, BitIndicesAndMasksCorrespondOneToOne) {
    for (int index = 1; index <= 8; ++index) {
        EXPECT_EQ(IndexToMask(index), 1u << (index - 1)) << index;
        EXPECT_EQ(MaskToIndex(IndexToMask(index)), index) << index;
    }
    for (int index : {0, -1, 9, 100})
        EXPECT_EQ(IndexToMask(index), 0) << index;
}

TEST(SelectorConversions, EveryMaskWithoutExactlyOneBitIsNone) {
    for (int mask = 0; mask < 256; ++mask) {
        const int index = MaskToIndex(static_cast<std::uint8_t>(mask));
        if (std::popcount(static_cast<unsigned>(mask)) == 1)
            EXPECT_EQ(IndexToMask(index), mask) << mask;
        else
            EXPECT_EQ(index, 0) << mask;
    }
}

TEST(SelectorConversions, AddressesAreTheOffsetsAndAnUnsetAddressIsOffsetZero) {
    for (int index = 0; index <= 2; ++index) {
        EXPECT_EQ(IndexToPortAdr(index), index);
        EXPECT_EQ(PortAdrToIndex(static_cast<std::uint16_t>(index)), index);
    }
    EXPECT_EQ(IndexToPortAdr(-1), 0);
    EXPECT_EQ(IndexToPortAdr(3), 0);
    for (std::uint16_t offset : {3, 4, 0x100, 0xFFFF})
        EXPECT_EQ(PortAdrToIndex(offset), -1);
}

TEST(SelectorConversions, OnlyNormalIsNotInverted) {
    EXPECT_FALSE(IndexToInverted(0));
    EXPECT_TRUE(IndexToInverted(1));
    EXPECT_TRUE(IndexToInverted(-1));
    EXPECT_EQ(InvertedToIndex(true), 1);
    EXPECT_EQ(InvertedToIndex(false), 0);
}

struct TextCase {
    const char* name;
    const char* text;
    std::optional<std::uint8_t> byte;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << "'" << c.text << "'";
}

class TextToByteTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextToByteTable, ReadsHexBehindDollarZero) {
    EXPECT_EQ(TextToByte(GetParam().text), GetParam().byte) << "'" << GetParam().text << "'";
}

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
    for (int value = 0; value < 256; ++value)
        EXPECT_EQ(TextToByte(ByteToText(static_cast<std::uint8_t>(value))), value);
}

// The driver never reads SCL when its mask is 0, so the offset kept for it does not matter:
// the Mir-Tronic table keeps "BaseAdr+1" there while the driver-side map says offset 0.
SignalMap AsTheDriverUsesIt(SignalMap map) {
    if (map.SclIn.Mask == 0) map.SclIn = {};
    return map;
}

TEST(BuiltInProfiles, GiveExactlyTheDriversMapsForTheirWiring) {
    EXPECT_EQ(TableToSignalMap(kPhilipsStandardProfile.table),
              kestrin::platform::kPhilipsStandardMap);
    EXPECT_EQ(AsTheDriverUsesIt(TableToSignalMap(kMirTronicProfile.table)),
              AsTheDriverUsesIt(kestrin::platform::kMirTronicMap));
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

WorkingProfile ProfileOf(const ProfileTable& table, std::string d0, std::string d2) {
    WorkingProfile p;
    for (int tag = 1; tag <= kSelectorCount; ++tag)
        p.SetSelector(tag, table[tag - 1]);
    p.default0 = std::move(d0);
    p.default2 = std::move(d2);
    return p;
}

TEST(ApplyProfile, SetsBothInitialValuesAndEveryRow) {
    DriverProfile driver;
    driver.map = kestrin::platform::kMirTronicMap;
    EXPECT_EQ(ApplyProfile(ProfileOf(kPhilipsStandardProfile.table, "", "1ff"), driver),
              ApplyOutcome::Applied);
    EXPECT_EQ(driver.map, kestrin::platform::kPhilipsStandardMap);
    EXPECT_EQ(driver.initialPortValue0, 0x00);
    EXPECT_EQ(driver.initialPortValue2, 0xFF);
}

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
    driver.map.SdaOut.Mask = 0x18;
    driver.map.SclIn.PortAdr = 7;
    driver.initialPortValue0 = 0x0A;
    driver.initialPortValue2 = 0xC3;
    WorkingProfile p;
    p.names = {"Kept"};
    p.selected = 0;
    ReadProfile(driver, p);
    EXPECT_EQ(p.selectors, (std::array<int, 15>{0, 0, 1, 1, 8, 0, 2, 4, 0, -1, 4, 0, 0, 0, 0}));
    EXPECT_EQ(p.default0, "0A");
    EXPECT_EQ(p.default2, "C3");
    EXPECT_EQ(p.names, std::vector<std::string>{"Kept"});
    EXPECT_EQ(p.selected, 0);
}

TEST(ReadProfile, ThenApplyGivesTheSameMapForEveryBuiltIn) {
    for (const auto& builtIn : kBuiltInProfiles) {
        DriverProfile driver;
        driver.map = TableToSignalMap(builtIn.table);
        driver.initialPortValue0 = 0x5A;
        WorkingProfile p;
        ReadProfile(driver, p);
        DriverProfile again;
        ASSERT_EQ(ApplyProfile(p, again), ApplyOutcome::Applied);
        EXPECT_EQ(again, driver) << builtIn.name;
    }
}

} // namespace
