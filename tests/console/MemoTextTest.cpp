// Memo lines as the console counts them, run ranges, and file lines as memo text.
#include "console/MemoText.h"
#include "console/CommandFile.h"

#include <gtest/gtest.h>

namespace kestrin::console {
namespace {

// Fixes how text, lines and bytes turn into each other. A final break closes the last line instead
// of opening another, and joined lines must split into the same list again. Ranges are zero-based
// with both ends included. File lines are decoded together with the encoding they were found in,
// and that encoding goes back into EncodeFileLines so that unchanged text gives the same bytes.
TEST(MemoLinesTest, AnEmptyLastLineAfterTheFinalBreakDoesNotCount) {
    EXPECT_EQ(MemoLines(""), QStringList{});
    EXPECT_EQ(MemoLines("\n"), QStringList{""});
    EXPECT_EQ(MemoLines("a"), QStringList{"a"});
    EXPECT_EQ(MemoLines("a\n"), QStringList{"a"});
    EXPECT_EQ(MemoLines("a\n\n"), (QStringList{"a", ""}));
    EXPECT_EQ(MemoLines("a\nb"), (QStringList{"a", "b"}));
}

TEST(MemoLinesTest, LinesSurviveTheTripThroughMemoText) {
    // No line and one empty line must stay apart. As "" splits into nothing and "\n" into one
    // empty line, the joined text needs a break after a lone empty line.
    for (const QStringList& lines : {QStringList{}, QStringList{""},
                                     QStringList{"s A0 p", "", "; note"}, QStringList{"", ""}}) {
        EXPECT_EQ(MemoLines(MemoTextFromLines(lines)), lines) << lines.join('|').toStdString();
    }
}

struct RangeCase {
    const char* name;
    const char* text;
    int start;
    int length;
    int first;
    int last;
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name << ": '" << c.text << "' from " << c.start << ", length " << c.length;
}

class SelectedLineRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(SelectedLineRangeTest, CoversTheSelectedLines) {
    const auto& c = GetParam();
    EXPECT_EQ(SelectedLineRange(c.text, c.start, c.length), (LineRange{c.first, c.last}));
}

INSTANTIATE_TEST_SUITE_P(
    Selections, SelectedLineRangeTest,
    ::testing::Values(RangeCase{"CaretOnFirstLine", "ab\ncd\nef", 1, 0, 0, 0},
                      RangeCase{"CaretAtStartOfSecondLine", "ab\ncd\nef", 3, 0, 1, 1},
                      RangeCase{"CaretAtEndOfFirstLine", "ab\ncd\nef", 2, 0, 0, 0},
                      RangeCase{"SelectionOverTwoLines", "ab\ncd\nef", 1, 3, 0, 1},
                      // A selection that ends at the very start of a line includes that line.
                      RangeCase{"EndsAtLineStart", "ab\ncd\nef", 0, 3, 0, 1},
                      RangeCase{"WholeText", "ab\ncd\nef", 0, 8, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AllLinesRangeTest, CountsTheMemoLines) {
    // An empty memo gives a last line below the first, so a loop over the inclusive range runs no
    // line at all.
    EXPECT_EQ(AllLinesRange(""), (LineRange{0, -1}));
    EXPECT_EQ(AllLinesRange("a\nb\n"), (LineRange{0, 1}));
    EXPECT_EQ(AllLinesRange("a\nb"), (LineRange{0, 1}));
}

TEST(FileLinesTest, Utf8AndLatin1BothComeBackAsTheSameBytes) {
    const std::vector<std::string> utf8{"s A0 p ; caf\xC3\xA9", "x"};
    const std::vector<std::string> latin1{"s A0 p ; caf\xE9", "x"};
    for (const auto& lines : {utf8, latin1}) {
        TextEncoding used{};
        const QStringList text = DecodeFileLines(lines, &used);
        EXPECT_EQ(text[0], QString::fromUtf8("s A0 p ; caf\xC3\xA9"));
        // The decoded text is the same for both files, so only `used` can tell which bytes to
        // write: C3 A9 or the single E9.
        EXPECT_EQ(EncodeFileLines(text, used), lines);
    }
}

TEST(FileLinesTest, TextLatin1CannotHoldGoesOutAsUtf8) {
    const QStringList text{QString::fromUtf8("; 20 \xE2\x82\xAC")};
    // The euro sign has no place in Latin-1, so the encoding asked for gives way rather than the
    // character.
    EXPECT_EQ(EncodeFileLines(text, TextEncoding::Latin1),
              std::vector<std::string>{"; 20 \xE2\x82\xAC"});
}

TEST(FileLinesTest, AUtf8FileWithALongLineStaysUtf8) {
    std::string comment = "; ";
    for (int i = 0; i < 140; ++i)
        comment += "\xC3\xA4";
    const auto lines = ParseCommandText(comment + "\r\ns A0 00 p ; caf\xC3\xA9\r\n");
    TextEncoding used{};
    const QStringList text = DecodeFileLines(lines, &used);
    EXPECT_EQ(used, TextEncoding::Utf8);
    ASSERT_EQ(text.size(), 2);
    // The comment is 2 + 140 * 2 = 282 bytes. A cut at 255 would keep half of a two-byte character
    // and make the line invalid as UTF-8; 254 is 2 + 126 * 2, the last whole character that fits.
    EXPECT_EQ(text[0], QString::fromUtf8(comment.substr(0, 254)));
    EXPECT_EQ(text[1], QString::fromUtf8("s A0 00 p ; caf\xC3\xA9"));
}

} // namespace
} // namespace kestrin::console
