// The selector values of a wiring, the map they give, and the built-in wirings by name and map.

#include "platform/WiringTable.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <ostream>
#include <string>

namespace kestrin::platform {
namespace {

// A bit index counts from one, so index 1 is mask 0x01 and index 8 is mask 0x80.
TEST(SelectorConversions, BitIndicesAndMasksCorrespondOneToOne) {
    for (int index = 1; index <= 8; ++index) {
        EXPECT_EQ(IndexToMask(index), 1u << (index - 1)) << index;
        EXPECT_EQ(MaskToIndex(IndexToMask(index)), index) << index;
    }
    // Index 0 stands for no line, and an index outside 1 to 8 falls back to the same empty mask.
    for (int index : {0, -1, 9, 100})
        EXPECT_EQ(IndexToMask(index), 0) << index;
}

// Runs through the whole byte range, with an int counter because a byte would wrap before reaching
// 256. A mask with two bits, such as 0x03, has no single index and gives 0, just as mask 0 does.
TEST(SelectorConversions, EveryMaskWithoutExactlyOneBitIsNone) {
    for (int mask = 0; mask < 256; ++mask) {
        const int index = MaskToIndex(static_cast<std::uint8_t>(mask));
        if (std::popcount(static_cast<unsigned>(mask)) == 1)
            EXPECT_EQ(IndexToMask(index), mask) << mask;
        else
            EXPECT_EQ(index, 0) << mask;
    }
}

// The conversion is lossy for an unset address: -1 becomes offset 0, and offset 0 comes back as
// index 0. Offsets past the control register at 2 have no index and give -1.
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

// Anything but 0 counts as inverted, so an unset selector of -1 does too. The way back gives only
// 0 or 1.
TEST(SelectorConversions, OnlyNormalIsNotInverted) {
    EXPECT_FALSE(IndexToInverted(0));
    EXPECT_TRUE(IndexToInverted(1));
    EXPECT_TRUE(IndexToInverted(-1));
    EXPECT_EQ(InvertedToIndex(true), 1);
    EXPECT_EQ(InvertedToIndex(false), 0);
}

TEST(WiringSelectors, DecodeThenEncodeGivesTheSameValues) {
    // The values come in threes of offset index, bit index and inversion, for SDA out, SDA in, SCL
    // out, SCL in and the pump. The first three, 0, 5, 1, become offset 0, mask 0x10, inverted.
    const WiringSelectors mirTronic{0, 5, 1, 1, 8, 1, 0, 8, 0, 1, 0, 0, 0, 1, 0};
    const SignalMap map = DecodeWiring(mirTronic);
    EXPECT_EQ(map.SdaOut, (LineEntry{0, 0x10, true}));
    EXPECT_EQ(map.SdaIn, (LineEntry{1, 0x80, true}));
    EXPECT_EQ(map.SclOut, (LineEntry{0, 0x80, false}));
    // Bit index 0 leaves the line unmapped with mask 0, but its offset 1 is kept. Without that the
    // encoded selectors would differ from the ones put in.
    EXPECT_EQ(map.SclIn, (LineEntry{1, 0x00, false}));
    EXPECT_EQ(map.ChargePump, (LineEntry{0, 0x01, false}));
    EXPECT_EQ(EncodeWiring(map), mirTronic);
}

std::ostream& operator<<(std::ostream& os, const LineEntry& e) {
    // The cast makes the mask print as a number; a byte-wide value would come out as a character.
    return os << "{+" << e.PortAdr << " mask " << static_cast<int>(e.Mask)
              << (e.Inverted ? " inverted}" : " normal}");
}

struct LookupCase {
    // Also becomes the suffix of the test's name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    SignalMap map;
    const char* builtIn; ///< nullptr: a custom wiring
};

// GoogleTest finds this by argument lookup and uses it to show a failing case as readable text
// instead of raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name << ": SDA out " << c.map.SdaOut << ", SDA in " << c.map.SdaIn << ", SCL out "
        << c.map.SclOut << ", SCL in " << c.map.SclIn << ", pump " << c.map.ChargePump << " -> "
        << (c.builtIn ? c.builtIn : "custom");
}

// Takes the map by value, so the built-in constant passed in stays as it is and only the copy gets
// the changed line.
SignalMap With(SignalMap map, LineEntry SignalMap::*line, LineEntry entry) {
    map.*line = entry;
    return map;
}

class BuiltInWiringLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(BuiltInWiringLookup, NamesTheMapByWhatTheDriverUses) {
    const LookupCase& c = GetParam();
    const auto found = BuiltInWiringOf(c.map);
    if (c.builtIn == nullptr) {
        // The streamed part is evaluated only if the check fails, which is just when there is a
        // value to take the name from.
        EXPECT_FALSE(found.has_value()) << found->name;
    } else {
        // Must be an ASSERT: it leaves the test before an empty result is dereferenced.
        ASSERT_TRUE(found.has_value());
        EXPECT_STREQ(found->name, c.builtIn);
    }
}

// The first two cases look up the built-in maps unchanged. The others replace exactly one line, so
// a wrong answer points to the rule for that line.
INSTANTIATE_TEST_SUITE_P(
    Maps, BuiltInWiringLookup,
    ::testing::Values(
        LookupCase{"Philips", kPhilipsStandardMap, kPhilipsStandardName},
        LookupCase{"MirTronic", kMirTronicMap, kMirTronicName},
        // An unread line (mask 0) may keep any offset and inversion.
        LookupCase{"MirTronicSclInOffsetOne", With(kMirTronicMap, &SignalMap::SclIn, {1, 0, false}),
                   kMirTronicName},
        LookupCase{"MirTronicSclInInverted", With(kMirTronicMap, &SignalMap::SclIn, {2, 0, true}),
                   kMirTronicName},
        LookupCase{"PhilipsPumpAtControl",
                   With(kPhilipsStandardMap, &SignalMap::ChargePump, {2, 0, true}),
                   kPhilipsStandardName},
        // A read or driven line counts with its offset, mask and inversion.
        LookupCase{"MirTronicSclInRead", With(kMirTronicMap, &SignalMap::SclIn, {1, 0x08, false}),
                   nullptr},
        LookupCase{"PhilipsSdaInOtherRegister",
                   With(kPhilipsStandardMap, &SignalMap::SdaIn, {2, 0x80, false}), nullptr},
        LookupCase{"PhilipsSdaOutNotInverted",
                   With(kPhilipsStandardMap, &SignalMap::SdaOut, {0, 0x80, false}), nullptr},
        LookupCase{"PhilipsSclOutUnmapped",
                   With(kPhilipsStandardMap, &SignalMap::SclOut, {2, 0x00, false}), nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Walks the table itself, so a wiring added to it is covered without a change here. Each name must
// lead back to its own map, not just to some entry.
TEST(BuiltInWiringNamed, FindsEachNameInAnyCaseAndNothingElse) {
    for (const BuiltInWiring& wiring : kBuiltInWirings) {
        std::string lower = wiring.name;
        // The inner cast to unsigned char is needed because tolower is undefined for a negative
        // char value.
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (const std::string& name : {std::string(wiring.name), lower}) {
            const auto found = BuiltInWiringNamed(name);
            ASSERT_TRUE(found.has_value()) << name;
            EXPECT_EQ(found->map, wiring.map) << name;
        }
    }
    // Empty text matches nothing, and a blank at the end is not trimmed away.
    for (const char* name : {"", "Philips", "Mir-Tronic ", "Custom"})
        EXPECT_FALSE(BuiltInWiringNamed(name).has_value()) << name;
}

} // namespace
} // namespace kestrin::platform
