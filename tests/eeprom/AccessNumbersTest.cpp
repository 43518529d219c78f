// The typed byte count and device address of byte-by-byte access.
#include "eeprom/AccessNumbers.h"

#include <gtest/gtest.h>

namespace kestrin::eeprom {
namespace {

// Two tables of typed texts drive ParseDumpSize and ParseDeviceAdr, sharing this case type, in
// which an empty value means that the text is refused. The size is a decimal or $-prefixed number
// from 1 to 32767, while the address is bare hex digits cut to 16 bits. Both refuse a trailing
// blank, but only the size accepts leading ones.
struct InputCase {
    const char* name;
    const char* text;
    std::optional<std::int16_t> value;
};

void PrintTo(const InputCase& c, std::ostream* os) {
    // Streaming a null char pointer is undefined, so a null text is printed as a word instead.
    const auto shown = [](const char* s) { return s ? s : "(none)"; };
    *os << c.name << ": '" << shown(c.text) << "'";
}

class SizeText : public ::testing::TestWithParam<InputCase> {};

TEST_P(SizeText, ConvertsOrRefuses) {
    EXPECT_EQ(ParseDumpSize(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// The range has to be checked before narrowing to 16 bits: 65537 is 0x10001, whose low 16 bits are
// 1 and would pass as a valid size, and 32768 would turn into -32768.
INSTANTIATE_TEST_SUITE_P(
    Texts, SizeText,
    ::testing::Values(InputCase{"Decimal", "256", 256}, InputCase{"LeadingBlanks", "  12", 12},
                      InputCase{"Plus", "+5", 5}, InputCase{"Hex", "$100", 256},
                      InputCase{"One", "1", 1}, InputCase{"Largest", "32767", 32767},
                      InputCase{"Zero", "0", std::nullopt},
                      InputCase{"Negative", "-1", std::nullopt},
                      InputCase{"WouldWrapNegative", "32768", std::nullopt},
                      InputCase{"WouldWrapToZero", "65536", std::nullopt},
                      InputCase{"WouldWrapToOne", "65537", std::nullopt},
                      InputCase{"TrailingLetter", "12x", std::nullopt},
                      InputCase{"TrailingBlank", "12 ", std::nullopt},
                      InputCase{"Empty", "", std::nullopt},
                      InputCase{"PastThirtyTwoBits", "99999999999", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class AdrText : public ::testing::TestWithParam<InputCase> {};

TEST_P(AdrText, ReadsHexDigitsOnly) {
    // An empty optional differs from one that holds 0, so the empty text, read as address 0, is
    // told apart from a refusal.
    EXPECT_EQ(ParseDeviceAdr(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Six digits are cut, 0x1234A0 to 0x34A0, but nine are refused, as they no longer fit 32 bits. The
// $ that marks hex in a size is refused here.
INSTANTIATE_TEST_SUITE_P(Texts, AdrText,
                         ::testing::Values(InputCase{"A0", "A0", 0xA0},
                                           InputCase{"LowerCase", "ae", 0xAE},
                                           InputCase{"EmptyIsZero", "", 0},
                                           InputCase{"NoDevice", "FF", 0xFF},
                                           InputCase{"Low16BitsKept", "1234A0", 0x34A0},
                                           InputCase{"TrailingBlank", "A0 ", std::nullopt},
                                           InputCase{"LeadingBlank", " A0", std::nullopt},
                                           InputCase{"NotHex", "G0", std::nullopt},
                                           InputCase{"DollarTwice", "$A0", std::nullopt},
                                           InputCase{"Sign", "-1", std::nullopt},
                                           InputCase{"TooLong", "123456789", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrin::eeprom
