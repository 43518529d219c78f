/*
 * Checks how command text is split into lines, cut at 255 bytes, ended early by a mark, and
 * written to and read from files. The first tests work on strings in memory, and one feeds the
 * splitter byte by byte; the later ones go through real files in temporary directories. CR, LF and
 * CR LF are accepted as line ends on reading, while saving writes CR LF. A failed load or save is
 * expected to throw std::runtime_error, and a failed save must keep the previous contents.
 */
#include "console/CommandFile.h"

#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <ostream>
#include <sstream>

using kestrin::console::FormatCommandText;
using kestrin::console::LoadCommandFile;
using kestrin::console::ParseCommandText;
using kestrin::console::SaveCommandFile;
using Lines = std::vector<std::string>;

namespace {

TEST(CommandText, LineEndsOfEveryKindAndTheEndMarks) {
    EXPECT_EQ(ParseCommandText("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
    // The empty line in the middle is kept, but the line end after "b" does not open a further
    // empty line.
    EXPECT_EQ(ParseCommandText("a\n\nb\n"), (Lines{"a", "", "b"}));
    // The literal is split because "\x1Ac" would be read as one longer hex escape.
    EXPECT_EQ(ParseCommandText("a\nb\x1A"
                               "c\nd"),
              (Lines{"a", "b"}));
    // The explicit length carries the zero byte into the string; built from the bare literal it
    // would stop at "a" and test nothing.
    EXPECT_EQ(ParseCommandText(std::string("a\0b", 3)), (Lines{"a"}));
    EXPECT_EQ(ParseCommandText(""), Lines{});
    EXPECT_EQ(ParseCommandText(std::string(300, 'x') + "\ny")[0].size(), 255u);
}

// What a load lost, for the window to say once: lines cut with commands after the cut, and an
// end mark with text after it.
TEST(CommandText, SaysWhichLinesTheCutChangedAndWhereAnEndMarkEndedTheText) {
    // "s A0" and 250 blanks are 254 characters, so the cut falls between the 6 and the 1 of "61".
    // The second line is too long as well, but loses just a blank and a comment, so it is not
    // listed.
    const std::string blanks(250, ' ');
    const auto text = kestrin::console::ReadCommandText(
        "s A0" + blanks + "61 p\r\n" + "s 90 p" + blanks + " ; note\r\n" + "x" +
        std::string(300, 'x') + "\r\ns 4\x1A" + "0 p\r\n");
    EXPECT_EQ(text.lines.size(), 4u);
    EXPECT_EQ(text.cutLines, (std::vector<int>{0, 2}));
    ASSERT_TRUE(text.earlyEnd.has_value());
    EXPECT_EQ(text.earlyEnd->line, 3);
    EXPECT_EQ(text.earlyEnd->character, '\x1A');
    EXPECT_EQ(kestrin::console::CommandTextNotice(text),
              "Line 1 and 1 more were cut at 255 characters, losing commands after the cut; the "
              "text ends in line 4 at a Ctrl-Z (0x1A), and what follows was not loaded");

    const auto clean = kestrin::console::ReadCommandText("s A0 p\r\n\x1A");
    EXPECT_TRUE(clean.cutLines.empty());
    EXPECT_FALSE(clean.earlyEnd.has_value()) << "a last Ctrl-Z ends nothing early";
    EXPECT_EQ(kestrin::console::CommandTextNotice(clean), "");
}

// The splitter hands on each line as soon as its end has come, CR LF as one end.
TEST(CommandText, TheSplitterHandsOnEachLineAtItsEnd) {
    using Step = kestrin::console::CommandTextSplitter::Step;
    // With a limit of 4, "cdefgh" keeps "cdef" but reports its full length 6. The LF ends that
    // line and the CR after it ends another, empty one: CR LF counts as one end, LF CR as two.
    kestrin::console::CommandTextSplitter splitter(4);
    std::vector<std::string> lines;
    std::vector<std::size_t> lengths;
    const std::string bytes = "ab\r\ncdefgh\n\rlast";
    for (const char c : bytes) {
        if (splitter.Add(c) == Step::Line) {
            // The finished line is fetched before the next byte goes in.
            auto line = splitter.TakeLine();
            lines.push_back(line.text);
            lengths.push_back(line.length);
        }
    }
    EXPECT_EQ(lines, (Lines{"ab", "cdef", ""})) << "each line keeps at most 4 bytes";
    EXPECT_EQ(lengths, (std::vector<std::size_t>{2, 6, 0}));
    // "last" has no line end, so no Step::Line announced it; Finish hands over such a rest.
    const auto last = splitter.Finish();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->text, "last");
    // After an end mark the splitter stays at its end, whatever byte comes next.
    EXPECT_EQ(splitter.Add('\0'), Step::End);
    EXPECT_EQ(splitter.Add('x'), Step::End);
}

// A line past 255 bytes: where it is cut, so a UTF-8 character is never split.
struct LongLine {
    // `kept` counts bytes, not characters.
    const char* name;
    std::string line;
    std::size_t kept;
};

void PrintTo(const LongLine& c, std::ostream* os) {
    *os << c.name;
}

class LongLines : public ::testing::TestWithParam<LongLine> {};

// Repeats a whole string, as one character here can take several bytes; std::string's own count
// repeats a single char.
std::string Times(int n, const std::string& s) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// "next" must be the second line: what was cut off is dropped, not carried over into a line of its
// own.
TEST_P(LongLines, AreCutAtACharacterBoundary) {
    const Lines lines = ParseCommandText(GetParam().line + "\r\nnext\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], GetParam().line.substr(0, GetParam().kept));
    EXPECT_EQ(lines[1], "next");
}

// The limit is 255 bytes, or less where a character would be split. "; " and 126 two-byte
// characters make 254. 85 three-byte characters fill 255 exactly; after an "a" just 84 fit, 1 +
// 252 = 253. With four bytes each, 63 characters make 252, and "abc" before them brings it to 255.
INSTANTIATE_TEST_SUITE_P(
    CommandText, LongLines,
    ::testing::Values(
        LongLine{"Ascii", std::string(300, 'x'), 255},
        // "; " and 140 two-byte "ä": the 127th would stand across byte 255.
        LongLine{"TwoByteCharacters", "; " + Times(140, "\xC3\xA4"), 254},
        LongLine{"ThreeByteCharactersEndingAtTheCut", Times(100, "\xE2\x82\xAC"), 255},
        LongLine{"ThreeByteCharactersAcrossTheCut", "a" + Times(100, "\xE2\x82\xAC"), 253},
        LongLine{"FourByteCharacters", "abc" + Times(70, "\xF0\x9F\x98\x80"), 255},
        LongLine{"FourByteCharacterAcrossTheCut", Times(70, "\xF0\x9F\x98\x80"), 252},
        // Latin-1 bytes that look like UTF-8 continuations are no characters to keep whole.
        LongLine{"Latin1", std::string(300, '\xB0'), 255}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandText, SavedFilesRoundTripByteForByte) {
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath("cmds.iic").toStdString();
    const Lines lines{"s A0 00 s A1 x x p", "", "; comment", "sA0+ 00+ "};
    SaveCommandFile(path, lines);
    // Binary mode keeps the stream from translating line ends, so the comparison sees the bytes as
    // they are on disk.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The empty line and the last line get their CR LF too, and the blank at the end of "sA0+ 00+
    // " is kept.
    EXPECT_EQ(bytes.str(), "s A0 00 s A1 x x p\r\n\r\n; comment\r\nsA0+ 00+ \r\n");
    EXPECT_EQ(LoadCommandFile(path), lines);
    EXPECT_EQ(FormatCommandText(LoadCommandFile(path)), bytes.str());
}

TEST(CommandText, ASaveThatFailsHalfWayLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath("cmds.iic").toStdString();
    SaveCommandFile(path, {"s A0 p"});
    std::string message;
    // The first save needs 8 bytes and the second over 200, so a limit of 64 stops the second one
    // while it is writing. The lambda catches the exception itself and hands its text out for the
    // checks below.
    ASSERT_TRUE(kestrin::testing::WithFileSizeLimit(64, [&] {
        try {
            SaveCommandFile(path, {std::string(200, '5')});
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
    }));
    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    EXPECT_EQ(LoadCommandFile(path), Lines{"s A0 p"});
}

TEST(CommandText, MissingFileIsReportedByName) {
    try {
        LoadCommandFile("/nonexistent/dir/x.iic");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/dir/x.iic"), std::string::npos);
    }
    EXPECT_THROW(SaveCommandFile("/nonexistent/dir/x.iic", {"a"}), std::runtime_error);
    QTemporaryDir dir;
    // A directory must fail as well. On Linux it can be opened like a file and just the reading
    // fails, so a check of the opening alone would miss it.
    EXPECT_THROW(LoadCommandFile(dir.path().toStdString()), std::runtime_error);
}

} // namespace
