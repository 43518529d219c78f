// The spin buttons' arithmetic: which hex digits the caret finds, and the stepped byte.
#include "console/HexAtCaret.h"
#include "platform/Conversion.h"

#include <gtest/gtest.h>

namespace kestrin::console {
namespace {

struct SelectCase {
    const char* name;
    const char* text;
    int caret;
    const char* selected;
};

void PrintTo(const SelectCase& c, std::ostream* os) {
    *os << c.name << ": '" << c.text << "' caret " << c.caret;
}

class SelectHexAtCaretTest : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectHexAtCaretTest, FindsTheToken) {
    const auto& c = GetParam();
    const QString text = QString::fromLatin1(c.text);
    const TextSelection found = SelectHexAtCaret(text, c.caret);
    EXPECT_EQ(text.mid(found.start, found.length).toStdString(), c.selected)
        << "text \"" << c.text << "\" caret " << c.caret;
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, SelectHexAtCaretTest,
    ::testing::Values(
        SelectCase{"RightBehindToken", "s A0 00", 4, "A0"},
        SelectCase{"InsideToken", "s A0 00", 3, "A0"},
        SelectCase{"RightBeforeToken", "s A0 00", 2, "A0"},
        SelectCase{"LastTokenAtEnd", "s A0 00", 7, "00"}, SelectCase{"OneDigit", "s 5 p", 3, "5"},
        SelectCase{"LowerCaseDigits", "s ff p", 4, "ff"},
        SelectCase{"TokenAtTextStart", "A0 00", 0, "A0"},
        SelectCase{"NoDigitBetweenBlanks", "s  p", 2, ""}, SelectCase{"EmptyText", "", 0, ""},
        // A letter at the very start of the text is no digit either, though the walk stops there.
        SelectCase{"NoDigitAtTheTextStart", "s A0", 0, ""},
        SelectCase{"BehindANoDigitAtTheTextStart", "s A0", 1, ""},
        SelectCase{"TokenBehindANoDigitAtTheTextStart", "sA0 p", 3, "A0"},
        // The walk is four steps at most each way: a long run of digits gives a part of it.
        SelectCase{"LongRunIsCut", "s 123456 p", 5, "1234"},
        // Three digits and the blank behind them take all four steps; the blank still goes.
        SelectCase{"ThreeDigitsThenABlank", "s A0 123 p", 6, "123"},
        SelectCase{"ThreeDigitsAtTheTextEnd", "s A0 123", 6, "123"},
        SelectCase{"CommaNextToToken", "A0,A1", 2, "A0"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
    const char* name;
    const char* selected;
    int delta;
    const char* result;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name << ": '" << c.selected << "' by " << c.delta;
}

class StepHexByteTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepHexByteTest, StepsModulo256) {
    const auto& c = GetParam();
    EXPECT_EQ(StepHexByte(QString::fromLatin1(c.selected), c.delta).toStdString(), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, StepHexByteTest,
    ::testing::Values(StepCase{"UpA0", "A0", +1, "A1"}, StepCase{"DownA0", "A0", -1, "9F"},
                      StepCase{"UpWraps", "FF", +1, "00"}, StepCase{"DownWraps", "00", -1, "FF"},
                      StepCase{"OneDigitGetsTwo", "5", +1, "06"}, StepCase{"EmptyUp", "", +1, "01"},
                      StepCase{"EmptyDown", "", -1, "FF"}, StepCase{"LowerCase", "ff", -1, "FE"},
                      StepCase{"WiderValueKeepsLowByte", "1FF", +1, "00"}),
    [](const auto& info) { return std::string(info.param.name); });

/// Where nothing was found: whether the spin leaves the text alone, as a byte put in there
/// would run into a word.
struct GlueCase {
    const char* name;
    const char* text;
    int caret;
    bool glues;
};

void PrintTo(const GlueCase& c, std::ostream* os) {
    *os << c.name << ": '" << c.text << "' at " << c.caret;
}

class StepWouldGlueTest : public ::testing::TestWithParam<GlueCase> {};

TEST_P(StepWouldGlueTest, OnlyBesideALetterOrDigit) {
    const auto& c = GetParam();
    const QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(StepWouldGlue(text, SelectHexAtCaret(text, c.caret)), c.glues);
}

INSTANTIATE_TEST_SUITE_P(Places, StepWouldGlueTest,
                         ::testing::Values(
                             // The designed insertion stays where the new byte stands on its own.
                             GlueCase{"BetweenBlanks", "s  p", 2, false},
                             GlueCase{"EmptyText", "", 0, false},
                             GlueCase{"AtTheEndBehindABlank", "s A0 ", 5, false},
                             GlueCase{"BehindAComma", "s A0,", 5, false},
                             // A byte found is stepped, wherever it stands.
                             GlueCase{"AByteAtTheCaret", "s A0 00", 4, false},
                             // Glued to a letter: "s01", "01x", "p01" would be other commands.
                             GlueCase{"RightBehindAStart", "s", 1, true},
                             GlueCase{"RightBeforeAReceive", " x", 1, true},
                             GlueCase{"BehindTheFirstLetter", "s A0", 1, true},
                             GlueCase{"BetweenTwoLetters", "s xx p", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StepHexByteErrors, ANonHexSelectionIsAConversionError) {
    try {
        StepHexByte("s", +1);
        FAIL() << "no error";
    } catch (const platform::ConversionError& e) {
        EXPECT_STREQ(e.what(), "'$0s' is not a valid integer value");
    }
}

} // namespace
} // namespace kestrin::console
