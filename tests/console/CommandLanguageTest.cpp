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
using kestrin::console::LanguageNotice;
using kestrin::console::NoticeLine;
using kestrin::console::NoticeText;
using kestrin::testing::FakeMessageService;

namespace {

// In a word the low byte is the data, 0xFF for a byte to receive. Above it, 0x0100 is the start,
// 0x0200 marks receiving and 0x0800 is the stop: 0x0AFF receives one byte and then stops. With
// `syntaxError` set, `words` stays empty, since a line with an error compiles to nothing, not to
// the part before the error.
struct LineCase {
    const char* name;
    std::string line;
    std::vector<TBusCmd> words;
    bool syntaxError = false;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << "\"" << c.line << "\"";
}

// The list has its elements from the beginning, and just the first `count` of them belong to the
// line. Cutting it there lets a case compare the number of words and their values in one step.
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
        // ASSERT ends the test here when no box was shown; the next lines read the first message,
        // which would then not exist.
        ASSERT_EQ(messages.messages.size(), 1u);
        // The designed text first; the column follows on a second line.
        EXPECT_EQ(messages.messages[0].text.substr(0, 12), "Syntaxerror\n");
        EXPECT_EQ(messages.messages[0].caption, "Syntax?");
    } else {
        // A line that compiles must not show a box, however odd its notation.
        EXPECT_TRUE(messages.messages.empty());
    }
}

// The character put after these blanks is the 255th, the last one that the compiler reads.
const std::string k254Blanks(254, ' ');

// The first word gets a start and the last a stop even if the line names neither, so "x" alone is
// 0x0BFF. A comma stops the word before it and starts the next; a "p" just stops. Digits become a
// word when their token ends, so in "A0 00p" the stop still goes to A0: 0x09A0, 0x0800. An "s"
// waits for the next byte to send, past an "x", and does not end a token: "01s02" is the digits
// 0102, of which the last two count, giving 0x0902.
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

// Nine significant digits do not fit into 32 bits. This comes as an exception and not as a syntax
// box, and its text shows the whole number with "$0" in front.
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
    // Leading zeros do not count against the 32 bits: ten digits are fine here because their value
    // is 0x12345678. They still make one word.
    EXPECT_NO_THROW(CompileLine("0012345678", count, words, messages));
    EXPECT_EQ(count, 1);
}

// The position is an index from 0: in "s A0 0q" the q has six characters before it. The count is 0
// although "s A0" was valid. The text in the box counts columns from 1 instead.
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

// ---- Notices: where a line relies on a rule that turns a slip into another transaction ----

struct NoticeCase {
    // An empty `notices` means that the line must pass without remark; these cases guard against
    // notices on ordinary notation.
    const char* name;
    std::string line;
    std::vector<std::string> notices;
};

void PrintTo(const NoticeCase& c, std::ostream* os) {
    *os << "\"" << c.line << "\"";
}

class NoticeCases : public ::testing::TestWithParam<NoticeCase> {};

// Compiles the line twice, without and with a list for notices, and compares the results. The list
// is optional, and asking for it must have no influence on what is sent.
TEST_P(NoticeCases, NameTheColumnAndLeaveTheWordsAlone) {
    const NoticeCase& c = GetParam();
    FakeMessageService messages;
    CommandList plain{};
    std::int16_t plainCount = -1;
    CompileLine(c.line, plainCount, plain, messages);
    CommandList words{};
    std::int16_t count = -1;
    std::vector<LanguageNotice> notices;
    CompileLine(c.line, count, words, messages, nullptr, &notices);
    // The notices change no word on the bus.
    EXPECT_EQ(count, plainCount);
    // Just the first `count` words are compared. The count was checked before, so a difference
    // here lies in the words themselves.
    EXPECT_EQ(std::vector<TBusCmd>(words.begin(), words.begin() + count),
              std::vector<TBusCmd>(plain.begin(), plain.begin() + plainCount));
    std::vector<std::string> texts;
    for (const LanguageNotice& notice : notices)
        texts.push_back(NoticeText(notice));
    EXPECT_EQ(texts, c.notices);
}

// The column counts from 1 and points at the cause, not at the token: the first unsent digit, the
// "p" or "s", or the second receive letter. In "A0 xxx" that is column 5, and the token gets one
// notice, not two. In "A0 0sx" the "s" is not mentioned, because it waits for the next byte to
// send and is not lost. A line with a syntax error gives no notices, as it sends nothing, and
// neither does text in a comment or after the 255th character.
INSTANTIATE_TEST_SUITE_P(
    Table, NoticeCases,
    ::testing::Values(
        NoticeCase{"DigitsBeforeReceive",
                   "s A0 12x",
                   {"column 6: \"12x\" receives one byte; its digits 12 are not sent"}},
        NoticeCase{"DigitsAfterReceive",
                   "x12",
                   {"column 2: \"x12\" receives one byte; its digits 12 are not sent"}},
        NoticeCase{"StopRightAfterDigits",
                   "A0 00p",
                   {"column 6: the \"p\" in \"00p\" stops the byte before it (A0), not this one; "
                    "write \"00 p\""}},
        NoticeCase{"StopBeforeAnyByte",
                   "00p 11",
                   {"column 3: the \"p\" in \"00p\" stands before any byte and stops none; "
                    "write \"00 p\""}},
        NoticeCase{"StopRightAfterReceive",
                   "A0 xp 01",
                   {"column 5: the \"p\" in \"xp\" stops the byte before it (A0), not this one; "
                    "write \"x p\""}},
        NoticeCase{"TwoReceiveLetters",
                   "s A1 xx",
                   {"column 7: \"xx\" is one byte to receive; write \"x x\" for two"}},
        NoticeCase{"ReceiveLettersMixed",
                   "A1 xR",
                   {"column 5: \"xR\" is one byte to receive; write \"x R\" for two"}},
        NoticeCase{"StartAfterDigits",
                   "00s A1",
                   {"column 3: the \"s\" in \"00s\" gives 00 the start, not the byte after it; "
                    "write \"00 s\""}},
        NoticeCase{"DigitsRunOnAcrossStart",
                   "A0 01s02",
                   {"column 6: the \"s\" in \"01s02\" gives 02 the start, not the byte after it; "
                    "write \"01 s02\""}},
        NoticeCase{"SeveralInColumnOrder",
                   "A0 00p 12x xx",
                   {"column 6: the \"p\" in \"00p\" stops the byte before it (A0), not this one; "
                    "write \"00 p\"",
                    "column 8: \"12x\" receives one byte; its digits 12 are not sent",
                    "column 13: \"xx\" is one byte to receive; write \"x x\" for two"}},
        NoticeCase{"OneOfAKindPerToken",
                   "A0 xxx",
                   {"column 5: \"xxx\" is one byte to receive; write \"x xx\" for two"}},
        NoticeCase{"StartAmongDroppedDigitsWaits",
                   "A0 0sx",
                   {"column 4: \"0sx\" receives one byte; its digits 0 are not sent"}},
        NoticeCase{"TokenEndsAtComment",
                   "A0 00p;x",
                   {"column 6: the \"p\" in \"00p\" stops the byte before it (A0), not this one; "
                    "write \"00 p\""}},
        NoticeCase{"TheWorkedExample", "s A0 00 s A1 x x p", {}},
        NoticeCase{"StopAfterBlank", "A0 00 p", {}},
        NoticeCase{"StartBeforeTheByte", "sA0 s A1", {}},
        NoticeCase{"StartBeforeReceive", "s x A0", {}}, NoticeCase{"Commas", "A0,00:01.02", {}},
        NoticeCase{"InTheComment", "A0 10 ; 12x 00p xx", {}},
        NoticeCase{"NothingSentNothingSaid", "p", {}},
        NoticeCase{"SyntaxErrorSendsNothing", "A0 00p 1G", {}},
        NoticeCase{"Beyond255Characters", k254Blanks + "7" + "x", {}}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

// The G has index 4 and is named as column 5. A tab could not be seen between quotes, so it is
// given by its code. Both lines report to the same service, hence two messages in the order of the
// calls.
TEST(CompileLine, TheSyntaxBoxAddsTheColumnOnASecondLine) {
    FakeMessageService messages;
    CommandList words{};
    std::int16_t count = -1;
    CompileLine("A0 1G", count, words, messages);
    CompileLine("A0\t10", count, words, messages);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].text, "Syntaxerror\ncolumn 5: 'G'");
    EXPECT_EQ(messages.messages[1].text, "Syntaxerror\ncolumn 3: character 0x09");
    EXPECT_EQ(messages.messages[1].caption, "Syntax?");
}

// The leading ";" makes the whole text a comment to the compiler, so the "x12" quoted in it would
// send and receive nothing if the line were run.
TEST(NoticeLine, IsACommentThatNoResultLineCanBeTakenFor) {
    FakeMessageService messages;
    CommandList words{};
    std::int16_t count = -1;
    std::vector<LanguageNotice> notices;
    CompileLine("x12", count, words, messages, nullptr, &notices);
    // Reading notices[0] below needs this to hold, so it ends the test if it does not.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(NoticeLine(notices[0]),
              "; column 2: \"x12\" receives one byte; its digits 12 are not sent");
}

// Whether a line's cut at 255 characters drops anything that the compiler would have read.
struct CutCase {
    // `losesCommands` is false when the part after 255 characters holds nothing but blanks or a
    // comment, or when there is no such part.
    const char* name;
    std::string line;
    bool losesCommands;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name << " (" << c.line.size() << " characters)";
}

class CutCases : public ::testing::TestWithParam<CutCase> {};

// The same question is put in two ways, for the whole line and character by character through
// LineCutJudge, and both must agree. The judge lets a caller decide while the characters are still
// coming in.
TEST_P(CutCases, TellWhetherTheCutDropsCommands) {
    const CutCase& c = GetParam();
    EXPECT_EQ(kestrin::console::CutLosesCommands(c.line), c.losesCommands);
    kestrin::console::LineCutJudge judge;
    for (const char ch : c.line)
        judge.Add(ch);
    EXPECT_EQ(judge.CutLosesCommands(), c.losesCommands);
}

// What counts is the text after the 255th character and whether a comment has begun. "7 p" loses
// its stop, and "7 A1 ; late" loses A1 although a comment follows. A lost tab counts too: the
// compiler takes a tab as a syntax error, so cutting it off would turn a refused line into one
// that runs. A comment begun before the limit makes the rest harmless, however long it is.
INSTANTIATE_TEST_SUITE_P(
    Table, CutCases,
    ::testing::Values(
        CutCase{"Exactly255", k254Blanks + "7", false},
        // "... 61" cut after its "6" would send 06.
        CutCase{"TokenCutAtTheLimit", k254Blanks + "61", true},
        CutCase{"BlanksAfterTheLimit", k254Blanks + "7" + std::string(100, ' '), false},
        CutCase{"CommentAfterTheLimit", k254Blanks + "7  ; a note with 5Z", false},
        CutCase{"CommentDirectlyAtTheLimit", k254Blanks + "7;" + std::string(50, 'x'), false},
        CutCase{"CommentBeganBeforeTheLimit", "s A0 p ; " + std::string(400, 'x'), false},
        CutCase{"StopAfterTheLimit", k254Blanks + "7 p", true},
        CutCase{"TabAfterTheLimit", k254Blanks + "7\t", true},
        CutCase{"CommentAfterCommands", k254Blanks + "7 A1 ; late", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Results use the bits of the commands and also 0x0400, printed as "+" when set and "-" when not.
// So 0x05A0 is "sA0+", with the start in front, and 0x0A34 is "r34-p": received, 0x0400 clear,
// stop.
TEST(FormatResultLine, OneFieldPerWordEachEndingInABlank) {
    CommandList words{};
    const std::vector<TBusCmd> results{0x05A0, 0x0400, 0x05A1, 0x0612, 0x0A34};
    std::copy(results.begin(), results.end(), words.begin());
    EXPECT_EQ(FormatResultLine(5, words), "sA0+ 00+ sA1+ r12+ r34-p ");
    // 0x0B05 has the start, receive and stop bits without 0x0400, which gives "sr05-p".
    words[0] = 0x0B05 | 0xF000; // unused high bits are ignored
    EXPECT_EQ(FormatResultLine(1, words), "sr05-p ");
    // The count decides, not the contents: words[0] still holds a result, but none is printed.
    EXPECT_EQ(FormatResultLine(0, words), "");
}

} // namespace
