// The command notation: one table of lines and the words they compile to, and the result text.
#include "console/CommandLanguage.h"

#include "platform/Conversion.h"
#include "support/FakeMessageService.h"

#include <gtest/gtest.h>

#include <vector>

using kestrin::bus::TBusCmd;
using kestrin::console::CommandList;
using kestrin::console::CompileLine;
using kestrin::console::FormatResultLine;
using kestrin::testing::FakeMessageService;

namespace {

struct LineCase {
    const char* name;
    std::string line;
    std::vector<TBusCmd> words;
    bool syntaxError = false;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << "\"" << c.line << "\"";
}

std::vector<TBusCmd> Compile(const std::string& line, FakeMessageService& messages) {
    CommandList words{};
    std::int16_t count = -1;
    CompileLine(line, count, words, messages);
    return {words.begin(), words.begin() + count};
}

class CompileCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(CompileCases, GivesTheseWords) {
    const LineCase& c = GetParam();
    FakeMessageService messages;
    EXPECT_EQ(Compile(c.line, messages), c.words);
    if (c.syntaxError) {
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, "Syntaxerror");
        EXPECT_EQ(messages.messages[0].caption, "Syntax?");
    } else {
        EXPECT_TRUE(messages.messages.empty());
    }
}

const std::string k254Blanks(254, ' ');

INSTANTIATE_TEST_SUITE_P(
    Table, CompileCases,
    ::testing::Values(
        LineCase{"WorkedExample", "s A0 00 s A1 x x p", {0x01A0, 0x0000, 0x01A1, 0x02FF, 0x0AFF}},
        LineCase{"CommentAndStopStart",
                 "A0 00 55, A1 x ; read back",
                 {0x01A0, 0x0000, 0x0855, 0x01A1, 0x0AFF}},
        LineCase{"Empty", "", {}}, LineCase{"Blanks", "    ", {}}, LineCase{"StartOnly", "s", {}},
        LineCase{"StopOnly", "p", {}}, LineCase{"CommaOnly", ",", {}},
        LineCase{"CommentOnly", "; comment", {}}, LineCase{"ReceiveAlone", "x", {0x0BFF}},
        LineCase{"StartBeforeReceiveGoesToNextSentByte", "s x A0", {0x03FF, 0x09A0}},
        LineCase{"CommaIsStopStart", "A0,00", {0x09A0, 0x0900}},
        LineCase{"LeadingCommaSetsNoStop", ", A0", {0x09A0}},
        LineCase{"StopDirectlyAfterDigitsMarksTheWordBefore", "A0 00p", {0x09A0, 0x0800}},
        LineCase{"StopAfterBlank", "A0 00 p", {0x01A0, 0x0800}},
        LineCase{"OnlyTheLastTwoDigitsCount", "12345", {0x0945}},
        LineCase{"LeadingZeros", "000000000A0", {0x09A0}},
        LineCase{"CommentIsNotExamined", "A0 10 ; 5Z", {0x01A0, 0x0810}},
        LineCase{"BadDigit", "A0 1G", {}, true}, LineCase{"Tab", "A0\t10", {}, true},
        LineCase{"NonAscii", "A0 \xC3\xA4", {}, true}, LineCase{"UpperCase", "S A0 P", {0x09A0}},
        LineCase{"LowerCase", "s a0 p", {0x09A0}}, LineCase{"StartAfterDigits", "A0s", {0x09A0}},
        LineCase{"DigitsRunOnAcrossStart", "01s02", {0x0902}},
        LineCase{"ReceiveLetterAnywhereInToken", "12x r34", {0x03FF, 0x0AFF}},
        LineCase{"DotAndColonAreCommas", "A0.01:02", {0x09A0, 0x0901, 0x0902}},
        LineCase{"RepeatedSeparatorsAddNothing", "A0 , , 00", {0x09A0, 0x0900}},
        LineCase{"Digit255thStillSends", k254Blanks + "7", {0x0907}},
        LineCase{"Beyond255CharactersIgnored", k254Blanks + "7" + "8G", {0x0907}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompileLine, DigitsBeyond32BitsRaiseTheConversionErrorNamingDollarZero) {
    FakeMessageService messages;
    CommandList words{};
    std::int16_t count = 0;
    try {
        CompileLine("A0 123456789", count, words, messages);
        FAIL() << "no error";
    } catch (const kestrin::platform::ConversionError& e) {
        EXPECT_STREQ(e.what(), "'$0123456789' is not a valid integer value");
    }
    EXPECT_NO_THROW(CompileLine("0012345678", count, words, messages));
    EXPECT_EQ(count, 1);
}

TEST(CompileLine, ReportsWhereTheSyntaxErrorStands) {
    FakeMessageService messages;
    CommandList words{};
    std::int16_t count = 0;
    kestrin::console::SyntaxErrorInfo where;
    CompileLine("s A0 0q", count, words, messages, &where);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(where.position, 6u);
    EXPECT_EQ(where.character, 'q');
}

TEST(FormatResultLine, OneFieldPerWordEachEndingInABlank) {
    CommandList words{};
    const std::vector<TBusCmd> results{0x05A0, 0x0400, 0x05A1, 0x0612, 0x0A34};
    std::copy(results.begin(), results.end(), words.begin());
    EXPECT_EQ(FormatResultLine(5, words), "sA0+ 00+ sA1+ r12+ r34-p ");
    words[0] = 0x0B05 | 0xF000; // unused high bits are ignored
    EXPECT_EQ(FormatResultLine(1, words), "sr05-p ");
    EXPECT_EQ(FormatResultLine(0, words), "");
}

} // namespace
