/*
 * Pins down how integers become hex text, how text becomes integers, and how raw bytes are made
 * printable. Each table suite runs one short body over a list of case structs, and PrintTo
 * overloads make a failing case readable. Parsing is tested in two forms: one answers bad text
 * with an empty optional, the other throws an error that quotes the text. That quoted text is
 * expected in the same escaped spelling that the printable-text table lists, so the two must
 * change together.
 */
#include "platform/Conversion.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

using kestrin::platform::ConversionError;
using kestrin::platform::HexDigits;
using kestrin::platform::HexTextToInt;
using kestrin::platform::IntToHex;
using kestrin::platform::PrintableText;
using kestrin::platform::TryStrToInt;
using kestrin::platform::UpperHex;

namespace {

struct DigitsCase {
    std::int32_t value;
    int digits;
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// the struct; elsewhere a failure would show raw bytes.
void PrintTo(const DigitsCase& c, std::ostream* os) {
    *os << c.value << " in " << c.digits << " digits";
}

class HexDigitsBoundaries : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(HexDigitsBoundaries, CountsDigits) {
    EXPECT_EQ(HexDigits(GetParam().value), GetParam().digits) << GetParam().value;
}

// The pairs sit on both sides of a power of 16, such as 255 (FF, two digits) and 256 (100, three).
// Zero still takes one digit. A negative value counts by its 32-bit pattern: -1 is FFFFFFFF, so
// eight.
INSTANTIATE_TEST_SUITE_P(Boundaries, HexDigitsBoundaries,
                         ::testing::Values(DigitsCase{0, 1}, DigitsCase{15, 1}, DigitsCase{16, 2},
                                           DigitsCase{255, 2}, DigitsCase{256, 3},
                                           DigitsCase{4095, 3}, DigitsCase{4096, 4},
                                           DigitsCase{0xFFFF, 4}, DigitsCase{0x10000, 5},
                                           DigitsCase{0xFFFFFFF, 7}, DigitsCase{0x10000000, 8},
                                           DigitsCase{INT_MAX, 8}, DigitsCase{-1, 8},
                                           DigitsCase{INT_MIN, 8}));

struct IntCase {
    const char* text;
    // Empty means the text must be refused, which keeps a refusal apart from a valid result of 0.
    std::optional<std::int32_t> expected;
};

void PrintTo(const IntCase& c, std::ostream* os) {
    *os << "'" << c.text << "'";
}

class StrToIntCases : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntCases, FollowsTheNumberRules) {
    const IntCase& c = GetParam();
    EXPECT_EQ(TryStrToInt(c.text), c.expected) << "text: '" << c.text << "'";
}

// Blanks may lead but not trail, and a prefix needs a digit after it. Decimal text must fit the
// signed range, so 2147483648 is refused, while hex may fill all 32 bits: $FFFFFFFF gives -1 and
// $100000000, one bit too long, is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToIntCases,
    ::testing::Values(IntCase{"500", 500}, IntCase{"  42", 42}, IntCase{"$10", 16},
                      IntCase{"0x1F", 31}, IntCase{"0X1f", 31}, IntCase{"-2", -2},
                      IntCase{"2147483647", 2147483647}, IntCase{"2147483648", std::nullopt},
                      IntCase{"-2147483648", INT32_MIN}, IntCase{"$FFFFFFFF", -1},
                      IntCase{"$100000000", std::nullopt}, IntCase{"", std::nullopt},
                      IntCase{"$", std::nullopt}, IntCase{"12 ", std::nullopt},
                      IntCase{"yes", std::nullopt}, IntCase{"1.5", std::nullopt}));

// With "$0" put in front, empty text parses as "$0" and gives 0. The same prefix spoils text that
// would pass alone: " 12" becomes "$0 12" and "0x12" becomes "$00x12", neither of which is a
// number.
TEST(HexTextToInt, PrefixesDollarZeroAndNamesItInTheError) {
    EXPECT_EQ(HexTextToInt(""), 0);
    EXPECT_EQ(HexTextToInt("1ff"), 0x1FF);
    EXPECT_EQ(HexTextToInt("000000ff"), 0xFF);
    try {
        HexTextToInt("G1");
        // Without this a call that throws nothing would let the test pass.
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'$0G1' is not a valid integer value");
    }
    EXPECT_THROW(HexTextToInt(" 12"), ConversionError);
    EXPECT_THROW(HexTextToInt("0x12"), ConversionError);
    EXPECT_THROW(HexTextToInt("123456789"), ConversionError);
}

// Found by the hex-conversion fuzz target: a NUL in the text ended the message there.
TEST(ConversionError, QuotesControlBytesSoTheMessageIsWhole) {
    try {
        // The literal is split because \0 followed by 2 would read as one octal escape. The length
        // 4 counts '1', NUL, '2' and CR; without it the string would end at the NUL.
        HexTextToInt(std::string("1\0"
                                 "2\r",
                                 4));
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'$01\\x002\\x0D' is not a valid integer value");
    }
}

struct PrintableCase {
    // Also becomes the gtest name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string text;
    std::string shown;
};

void PrintTo(const PrintableCase& c, std::ostream* os) {
    *os << c.name;
}

class PrintableTextCase : public ::testing::TestWithParam<PrintableCase> {};

// A terminal takes the C1 controls (U+0080 to U+009F) as it takes ESC: U+009B begins a control
// sequence as ESC [ does. A byte that begins no UTF-8 character is shown as a byte, so an 8-bit
// terminal, where 0x9B alone is that same control, sees none either; every other character is
// kept as it is.
TEST_P(PrintableTextCase, SpellsOutWhatATerminalWouldObey) {
    EXPECT_EQ(PrintableText(GetParam().text), GetParam().shown);
}

// Literals are split after a hex escape when the next character is itself a hex digit, since the
// escape would swallow it. The last three cases have the shape of UTF-8 but are not valid: an
// overlong slash, the surrogate U+D800, and U+110000, one past the end of Unicode.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintableTextCase,
    ::testing::Values(PrintableCase{"Plain", "LPT1 0x378 ~", "LPT1 0x378 ~"},
                      PrintableCase{"C0AndDelete", "\x1b[31m\x01\x7f", "\\x1B[31m\\x01\\x7F"},
                      PrintableCase{"Nul", std::string("a\0b", 3), "a\\x00b"},
                      PrintableCase{"C1AsUtf8",
                                    "\xc2\x9b"
                                    "31m\xc2\x80\xc2\x9f",
                                    "\\xC2\\x9B31m\\xC2\\x80\\xC2\\x9F"},
                      PrintableCase{"Latin1AndAbove",
                                    "\xc2\xa0\xc2\xb0"
                                    "C \xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c",
                                    "\xc2\xa0\xc2\xb0"
                                    "C \xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c"},
                      PrintableCase{"LoneC1Byte",
                                    "a\x9b"
                                    "31m",
                                    "a\\x9B31m"},
                      PrintableCase{"Latin1Byte", "caf\xe9", "caf\\xE9"},
                      PrintableCase{"CutSequence", "\xe2\x82", "\\xE2\\x82"},
                      PrintableCase{"OverlongSlash", "\xc0\xaf", "\\xC0\\xAF"},
                      PrintableCase{"Surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
                      PrintableCase{"AboveUnicode", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntToHex, PadsAndTruncatesToTheDigitCount) {
    EXPECT_EQ(IntToHex(0x0A, 2), "0A");
    EXPECT_EQ(IntToHex(0x378, 4), "0378");
    // The count is exact here: 0x1FF in two digits keeps only the low FF.
    EXPECT_EQ(IntToHex(0x1FF, 2), "FF");
}

// Addresses past 0xFFFF (a 24C1024's upper half) must keep their fifth digit.
TEST(UpperHex, PadsToTheDigitCountAndKeepsEveryDigitOfALargerValue) {
    EXPECT_EQ(UpperHex(0x0A, 2), "0A");
    EXPECT_EQ(UpperHex(0, 1), "0");
    // The count is only a minimum here, so the same value that IntToHex cuts to FF keeps its three
    // digits.
    EXPECT_EQ(UpperHex(0x1FF, 2), "1FF");
    EXPECT_EQ(UpperHex(0x10000, 4), "10000");
    EXPECT_EQ(UpperHex(0xFFFFFFFF, 2), "FFFFFFFF");
}

} // namespace
