// A status line cut to a width: the parts that are no key fact go first, from the end.
#include "platform/StatusParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kestrin::platform::FitParts;
using kestrin::platform::JoinParts;
using kestrin::platform::StatusPart;

struct FitCase {
    const char* name;
    std::vector<StatusPart> parts;
    int width; ///< in characters; "…" counts as one
    std::string fitted;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << "\"" << JoinParts(c.parts) << "\" in " << c.width;
}

/// One unit per character, the three bytes of "…" counted as one.
int Characters(const std::string& text) {
    int n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

class FitCases : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitCases, KeepTheKeyFactsAndCutTheRest) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitParts(c.parts, c.width, Characters), c.fitted);
}

const std::vector<StatusPart> kBench{{"bench: LPT1 0378"}, {"Philips Standard wiring"},
                                     {"24C02 at A0"},      {"STRETCH at 20", true},
                                     {"LM75 at 90"},       {"SDA held low", true}};
// "bench: LPT1 0378, Philips Standard wiring, 24C02 at A0, STRETCH at 20, LM75 at 90, SDA held
// low" is 95 characters.

INSTANTIATE_TEST_SUITE_P(
    Table, FitCases,
    ::testing::Values(
        FitCase{
            "WholeWhereItFits", kBench, 95,
            "bench: LPT1 0378, Philips Standard wiring, 24C02 at A0, STRETCH at 20, LM75 at 90, "
            "SDA held low"},
        FitCase{
            "OnePartShortDropsTheLastThatIsNoKey", kBench, 94,
            "bench: LPT1 0378, Philips Standard wiring, 24C02 at A0, STRETCH at 20, \xE2\x80\xA6, "
            "SDA held low"},
        FitCase{"NarrowerKeepsFewerLeadingParts", kBench, 60,
                "bench: LPT1 0378, \xE2\x80\xA6, STRETCH at 20, SDA held low"},
        FitCase{"TooNarrowForAnyLeadingPart", kBench, 20,
                "\xE2\x80\xA6, STRETCH at 20, SDA held low"},
        FitCase{"NoKeyFactIsAPlainCut",
                {{"24C02 at A0"}, {"24C256 at AE"}, {"LM75 at 90"}},
                30,
                "24C02 at A0, 24C256 at AE, \xE2\x80\xA6"},
        FitCase{"OnlyKeyFactsAreLeftWhole",
                {{"SDA held low", true}, {"SCL held low", true}},
                10,
                "SDA held low, SCL held low"},
        FitCase{"TheProfileStaysAtTheLineEnd",
                {{"simulated bench"}, {"port in use: LPT1 0378"}, {"profile: Mir-Tronic", true}},
                40,
                "simulated bench, \xE2\x80\xA6, profile: Mir-Tronic"},
        FitCase{"NoParts", {}, 5, ""}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

/// Cuts to `room` characters, the last of them "…".
std::string ElideChars(const std::string& text, int room) {
    if (Characters(text) <= room) return text;
    return text.substr(0, static_cast<std::size_t>(std::max(0, room - 1))) + "\xE2\x80\xA6";
}

// Where not even the first part fits beside the key facts, it is cut short rather than lost:
// it says what runs.
TEST(FitParts, CutsTheFirstPartShortRatherThanLoseIt) {
    const std::vector<StatusPart> first{
        {"simulated bench (chosen with --sim /a/long/path/bench.ini)"},
        {"port in use: LPT1 0378"},
        {"profile: Philips Standard", true}};
    EXPECT_EQ(FitParts(first, 50, Characters, ElideChars),
              "simulated bench (chose\xE2\x80\xA6, profile: Philips Standard");
    // Without a way to cut a part, the line starts at the mark.
    EXPECT_EQ(FitParts(first, 50, Characters), "\xE2\x80\xA6, profile: Philips Standard");
    // With no room left beside the key facts, the mark and the key facts, for the caller to cut.
    EXPECT_EQ(FitParts(first, 20, Characters, ElideChars),
              "\xE2\x80\xA6, profile: Philips Standard");
}

TEST(JoinParts, JoinsWithCommaAndBlank) {
    EXPECT_EQ(JoinParts({{"a"}, {"b", true}, {"c"}}), "a, b, c");
    EXPECT_EQ(JoinParts({}), "");
}

} // namespace
