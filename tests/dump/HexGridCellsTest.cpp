// The grid's cell arithmetic and text rules, on a byte store that records every request.
#include "dump/HexGridCells.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kestrin::dump {
namespace {

/// A UTF-16 text for a failure message: ASCII as it is, anything else as \uXXXX.
std::string Utf16Text(const char16_t* text) {
    std::string shown;
    // A null pointer ends the loop at once and gives an empty text.
    for (const char16_t* ch = text; ch != nullptr && *ch != 0; ++ch) {
        if (*ch >= 0x20 && *ch < 0x7F) {
            shown += static_cast<char>(*ch);
        } else {
            // Room for the backslash, the u, four hex digits and the closing zero; a char16_t
            // never needs more than four digits.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(*ch));
            shown += escaped;
        }
    }
    return shown;
}

/// A byte store behind the two events: byte i is (i & 0xFF) unless set, and every read and
/// write is recorded.
struct Store {
    // Holds only the bytes that were set or written; At() works out the others.
    std::map<std::int32_t, std::uint8_t> bytes;
    std::vector<std::int32_t> reads;
    std::vector<std::pair<std::int32_t, std::uint8_t>> writes;

    std::uint8_t At(std::int32_t adr) const {
        const auto it = bytes.find(adr);
        // The default repeats every 256 bytes, so address 0x100 reads as 00 again.
        return it != bytes.end() ? it->second : static_cast<std::uint8_t>(adr & 0xFF);
    }
    // Both handlers keep a pointer to this store, so it must stay where it is for as long as the
    // cells may call them.
    void Attach(HexGridCells& cells) {
        cells.OnGetHexValue = [this](std::int32_t adr, std::uint8_t& value) {
            reads.push_back(adr);
            value = At(adr);
        };
        cells.OnSetHexValue = [this](std::int32_t adr, std::uint8_t value) {
            writes.emplace_back(adr, value);
            // Keeping the value lets later reads return what was written.
            bytes[adr] = value;
        };
    }
};

// Column 0 holds the row's address, columns 1 to 16 the bytes and column 17 the text; row 0 is the
// header.
struct CellText {
    int col;
    int row;
    const char* text;
};

struct RangeCase {
    const char* name;
    std::int32_t start;
    std::int32_t end;
    int rowCount; ///< -1: the range is empty and the row count stays
    std::vector<CellText> cells;
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name << ": range " << c.start << ".." << c.end;
}

class RangeTexts : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeTexts, ShowsRowsAddressesBytesAndText) {
    const RangeCase& c = GetParam();
    HexGridCells cells;
    Store store;
    store.Attach(cells);
    cells.SetHexStartAdr(c.start);
    cells.SetHexEndAdr(c.end);
    // One address column, sixteen byte columns and one text column.
    EXPECT_EQ(cells.ColCount(), 18);
    if (c.rowCount < 0) {
        // For an empty range the cells ask for no row count at all, which differs from asking for
        // the header row alone.
        EXPECT_EQ(cells.NeededRowCount(), std::nullopt);
    } else {
        EXPECT_EQ(cells.NeededRowCount(), c.rowCount);
    }
    for (const CellText& cell : c.cells) {
        EXPECT_EQ(cells.CellText(cell.col, cell.row), cell.text)
            << "column " << cell.col << ", row " << cell.row;
    }
}

// The row count includes the header: 0x40 to 0x54 is 21 bytes, thus two rows and 3 in all. Row
// addresses take as many digits as the end address needs: one for 0, two for 31, three for 2047.
// With the end at -1 they take eight. Byte cells past the end are empty, and the row's text stops
// there too, as in "PQRST".
INSTANTIATE_TEST_SUITE_P(
    Sixteen, RangeTexts,
    ::testing::Values(RangeCase{"Range0To31",
                                0,
                                31,
                                3,
                                {{1, 0, "00"},
                                 {2, 0, "01"},
                                 {16, 0, "0F"},
                                 {0, 0, ""},
                                 {17, 0, ""},
                                 {0, 1, "00"},
                                 {0, 2, "10"},
                                 {1, 1, "00"},
                                 {16, 2, "1F"},
                                 {17, 1,
                                  "..............."
                                  "."},
                                 {17, 2, "................"}}},
                      RangeCase{"Range0To255",
                                0,
                                255,
                                17,
                                {{0, 1, "00"},
                                 {0, 16, "F0"},
                                 {1, 16, "F0"},
                                 {16, 16, "FF"},
                                 {17, 3, " !\"#$%&'()*+,-./"},
                                 {17, 5, "@ABCDEFGHIJKLMNO"}}},
                      RangeCase{"Range0To2047",
                                0,
                                2047,
                                129,
                                {{0, 1, "000"}, {0, 2, "010"}, {0, 128, "7F0"}, {16, 128, "FF"}}},
                      RangeCase{"Range0To0",
                                0,
                                0,
                                2,
                                {{0, 1, "0"}, {1, 1, "00"}, {2, 1, ""}, {16, 1, ""}, {17, 1, "."}}},
                      RangeCase{"RangeEndsInsideRow",
                                0x40,
                                0x54,
                                3,
                                {{0, 1, "40"},
                                 {0, 2, "50"},
                                 {5, 2, "54"},
                                 {6, 2, ""},
                                 {16, 2, ""},
                                 {17, 1, "@ABCDEFGHIJKLMNO"},
                                 {17, 2, "PQRST"}}},
                      RangeCase{"EmptyRangeKeepsRowsAndShowsNoBytes",
                                0,
                                -1,
                                -1,
                                {{0, 1, "00000000"}, {0, 2, "00000010"}, {1, 1, ""}, {17, 1, ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The range a new grid starts with already has address rows, so the byte cells are empty here for
// want of an event to ask, not because they lie outside the range.
TEST(RangeTexts, WithoutGetEventOnlyHeaderAndAddressesShow) {
    HexGridCells cells;
    EXPECT_EQ(cells.CellText(1, 0), "00");
    EXPECT_EQ(cells.CellText(0, 2), "10");
    EXPECT_EQ(cells.CellText(1, 1), "");
    EXPECT_EQ(cells.CellText(17, 1), "");
    EXPECT_EQ(cells.GetEditText(1, 1), "");
    EXPECT_EQ(cells.GetEditText(17, 1), "");
}

// Every byte value: the C0 and C1 control codes (and DEL) are dots, the rest stand for
// themselves while the font has them.
TEST(PrintableChar, ControlCodesBecomeDotsEverythingElseStands) {
    // The counter is an int because a std::uint8_t could never reach 256 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) {
        const bool control = b <= 0x1F || (b >= 0x7F && b <= 0x9F);
        const char expected = control ? '.' : static_cast<char>(b);
        EXPECT_EQ(PrintableChar(static_cast<std::uint8_t>(b)), expected) << b;
    }
}

// A missing glyph gives a dot even for a plain letter, and only for that code: B and E8, next to
// the removed A and E9, stay as they are.
TEST(PrintableChar, ACharacterTheFontLacksBecomesADot) {
    GlyphSet glyphs = AllGlyphs();
    glyphs.reset(0xE9);
    glyphs.reset('A');
    EXPECT_EQ(PrintableChar(0xE9, glyphs), '.');
    EXPECT_EQ(PrintableChar('A', glyphs), '.');
    EXPECT_EQ(PrintableChar('B', glyphs), 'B');
    EXPECT_EQ(PrintableChar(0xE8, glyphs), static_cast<char>(0xE8));
}

// Each byte takes its own path: K is drawn, 7F and 85 are control codes, E9 is drawn, and A9 is no
// control code but has no glyph in this font.
TEST(RowText, ShowsDotsForWhatTheFontCannotDraw) {
    HexGridCells cells;
    cells.SetHexEndAdr(4);
    Store store;
    store.bytes = {{0, 'K'}, {1, 0x7F}, {2, 0x85}, {3, 0xE9}, {4, 0xA9}};
    store.Attach(cells);
    GlyphSet glyphs = AllGlyphs();
    glyphs.reset(0xA9);
    cells.SetGlyphs(glyphs);
    EXPECT_EQ(cells.GetRowText(1), std::string("K..\xE9."));
}

TEST(IsHexText, AcceptsOnlyHexDigits) {
    // Empty text passes, and a cell committed with it is written as 00, as EmptyWritesZero shows
    // below.
    EXPECT_TRUE(IsHexText(u""));
    EXPECT_TRUE(IsHexText(u"0123456789ABCDEFabcdef"));
    // Blanks, signs and the prefixes $ and 0x are refused, though many number parsers accept them.
    // The last entry is a letter outside ASCII.
    for (const char16_t* bad : {u"g1", u"1 ", u" ", u"-1", u"$1", u"0x", u"\u00e4"}) {
        EXPECT_FALSE(IsHexText(bad));
    }
}

// `adr` and `value` are compared only when `written` is true; the other cases fill them with
// zeros.
struct EditCase {
    const char* name;
    int col;
    int row;
    const char16_t* text;
    bool written;
    std::int32_t adr;
    std::uint8_t value;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name << ": col " << c.col << ", row " << c.row << ", text '" << Utf16Text(c.text)
        << "'";
}

class HexCellCommit : public ::testing::TestWithParam<EditCase> {};

TEST_P(HexCellCommit, WritesOnlyHexTextInRange) {
    const EditCase& c = GetParam();
    HexGridCells cells;
    // The range 0 to 20 fills row 1 with addresses 0 to 15 and leaves row 2 with columns 1 to 5,
    // addresses 16 to 20.
    cells.SetHexEndAdr(20);
    Store store;
    store.Attach(cells);
    const bool repaint = cells.SetEditText(c.col, c.row, c.text);
    // The result tells the caller whether to repaint, so it must be true exactly when a byte was
    // written.
    EXPECT_EQ(repaint, c.written);
    if (c.written) {
        // An ASSERT, since the next lines index the first write and would read past an empty list.
        ASSERT_EQ(store.writes.size(), 1u);
        EXPECT_EQ(store.writes[0].first, c.adr);
        EXPECT_EQ(store.writes[0].second, c.value);
    } else {
        EXPECT_TRUE(store.writes.empty());
    }
}

// Column 5 of row 2 is address 16 + 4 = 20, the last one in range, and column 6 is already past
// it. Text longer than two digits is refused as a whole, not cut to "12".
INSTANTIATE_TEST_SUITE_P(
    Texts, HexCellCommit,
    ::testing::Values(EditCase{"G1NotWritten", 1, 1, u"g1", false, 0, 0},
                      EditCase{"EmptyWritesZero", 3, 1, u"", true, 2, 0x00},
                      EditCase{"OneDigit", 1, 2, u"a", true, 16, 0x0A},
                      EditCase{"TwoDigitsLowerCase", 5, 2, u"3f", true, 20, 0x3F},
                      EditCase{"TwoDigitsUpperCase", 16, 1, u"A5", true, 15, 0xA5},
                      EditCase{"TrailingBlank", 1, 1, u"1 ", false, 0, 0},
                      EditCase{"LongerThanEditor", 1, 1, u"123", false, 0, 0},
                      EditCase{"PastRangeEnd", 6, 2, u"12", false, 0, 0},
                      EditCase{"RowPastRange", 1, 5, u"12", false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The text is valid and a set handler is there, yet nothing may be written while the get handler
// is missing. This goes for a byte cell and for the text column.
TEST(HexCellCommit, NeedsBothEvents) {
    HexGridCells cells;
    std::vector<std::int32_t> writes;
    cells.OnSetHexValue = [&](std::int32_t adr, std::uint8_t) { writes.push_back(adr); };
    EXPECT_FALSE(cells.SetEditText(1, 1, u"12"));
    EXPECT_FALSE(cells.SetEditText(17, 1, u"AB"));
    EXPECT_TRUE(writes.empty());
}

// `writes` lists the expected writes in the order they are made, address first.
struct RowTextCase {
    const char* name;
    std::vector<std::uint8_t> before; ///< bytes of row 1 (addresses 0..15 of range 0..end)
    std::int32_t end;
    const char16_t* text;
    std::vector<std::pair<std::int32_t, std::uint8_t>> writes;
};

void PrintTo(const RowTextCase& c, std::ostream* os) {
    *os << c.name << ": end " << c.end << ", text '" << Utf16Text(c.text) << "'";
}

class RowTextCommit : public ::testing::TestWithParam<RowTextCase> {};

TEST_P(RowTextCommit, WritesCharactersByColumn) {
    const RowTextCase& c = GetParam();
    HexGridCells cells;
    cells.SetHexEndAdr(c.end);
    Store store;
    // Fills the first addresses before the handlers are attached, so these values do not count as
    // writes.
    for (std::size_t i = 0; i < c.before.size(); ++i) {
        store.bytes[static_cast<std::int32_t>(i)] = c.before[i];
    }
    store.Attach(cells);
    EXPECT_TRUE(cells.SetEditText(17, 1, c.text));
    EXPECT_EQ(store.writes, c.writes);
}

// The text column shows control codes as dots, so a dot typed over one may only be the dot that
// was shown, and the byte is left alone: 1F stays. Over any other byte a dot is written as 2E,
// even over A0, which is no control code. A character above FF is skipped without moving the rest:
// after the euro sign, Q still goes to address 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, RowTextCommit,
    ::testing::Values(
        RowTextCase{"DotOverControlCodeLeavesIt", {0x1F, 0x2E}, 1, u"..", {{1, 0x2E}}},
        RowTextCase{"DotOverC1CodeOrDelLeavesIt", {0x7F, 0x9F, 0xA0}, 2, u"...", {{2, 0x2E}}},
        RowTextCase{"DotOverDotWritesIt", {0x2E}, 0, u".", {{0, 0x2E}}},
        RowTextCase{"UnchangedCharactersAreWrittenToo",
                    {'A', 'B', 'C'},
                    2,
                    u"AxC",
                    {{0, 'A'}, {1, 'x'}, {2, 'C'}}},
        RowTextCase{"PositionsPastTheTextStay", {'A', 'B', 'C'}, 2, u"Z", {{0, 'Z'}}},
        RowTextCase{
            "CharactersPastTheRangeAreDropped", {'A', 'B'}, 1, u"WXYZ", {{0, 'W'}, {1, 'X'}}},
        RowTextCase{"Latin1CodesGoThrough", {'A'}, 0, u"\u00e9", {{0, 0xE9}}},
        RowTextCase{"CharactersNoByteHoldsAreLeft", {'A', 'B'}, 1, u"\u20acQ", {{1, 'Q'}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowText, AsksEveryInRangeByteOfTheRowEvenPastTheText) {
    HexGridCells cells;
    cells.SetHexEndAdr(20);
    Store store;
    store.Attach(cells);
    cells.SetRowText(2, u"A");
    // Row 2 of the range 0 to 20 holds five bytes. All five are read, in order, though the text
    // covers only the first.
    EXPECT_EQ(store.reads, (std::vector<std::int32_t>{16, 17, 18, 19, 20}));
}

// With 300 byte columns the range 0 to 599 makes two full rows, so the text of row 1 would have
// 300 characters if it were not cut.
TEST(RowText, TextIsCutAt255Characters) {
    HexGridCells cells;
    ASSERT_TRUE(cells.SetHexColCount(300));
    cells.SetHexEndAdr(599);
    Store store;
    store.Attach(cells);
    EXPECT_EQ(cells.GetRowText(1).size(), 255u);
    // Column 301 is the text column, after the address column and 300 byte columns. Its edit limit
    // is the full column count and not the 255 of the cut; a byte cell takes two digits.
    EXPECT_EQ(cells.GetEditLimit(301), 300);
    EXPECT_EQ(cells.GetEditLimit(300), 2);
}

TEST(Addresses, CellAndAddressAreInverse) {
    HexGridCells cells;
    // Seven columns, so that the arithmetic is tried with a width that is not a power of two.
    ASSERT_TRUE(cells.SetHexColCount(7));
    cells.SetHexStartAdr(0x1000);
    cells.SetHexEndAdr(0x1000 + 100);
    for (std::int32_t adr = 0x1000; adr <= 0x1000 + 100; ++adr) {
        const Cell cell = cells.AdrToCell(adr);
        ASSERT_GE(cell.col, 1);
        ASSERT_LE(cell.col, 7);
        EXPECT_EQ(cells.CellToAdr(cell.col, cell.row), adr);
    }
    // Offset 15 is two full rows of seven and one more: row 1 + 2 = 3 below the header, column 1 +
    // 1 = 2.
    EXPECT_EQ(cells.AdrToCell(0x1000 + 15), (Cell{2, 3}));
}

TEST(Addresses, OffsetIsHeldIn16Bits) {
    HexGridCells cells;
    cells.SetHexStartAdr(100000);
    cells.SetHexEndAdr(100000 + 40000);
    // Row 2049, column 1: offset 32768 wraps to -32768.
    EXPECT_EQ(cells.CellToAdr(1, 2049), 100000 - 32768);
    // Row 2048, column 16 is offset 2047 * 16 + 15 = 32767, the largest that 16 signed bits hold;
    // the next cell is the one that wraps above.
    EXPECT_EQ(cells.CellToAdr(16, 2048), 100000 + 32767);
}

TEST(Addresses, LongRangeShowsItsFirst32768AddressesWithoutWrapping) {
    HexGridCells cells;
    cells.SetHexEndAdr(70000);
    Store store;
    store.Attach(cells);
    // The row count stops at the 32768 offsets that can be told apart, 2048 rows and the header,
    // though the range has 70001 addresses.
    EXPECT_EQ(cells.NeededRowCount(), 32768 / 16 + 1);
    EXPECT_EQ(cells.ShownAdr(16, 2048), 32767);
    // Offset 65536 would wrap back onto address 0.
    EXPECT_EQ(cells.CellToAdr(1, 4097), 0);
    // CellToAdr would give address 0 for this cell, so whatever shows or edits bytes needs
    // ShownAdr, which gives none, or byte 0 would appear a second time.
    EXPECT_EQ(cells.ShownAdr(1, 4097), std::nullopt);
    EXPECT_EQ(cells.CellText(1, 4097), "");
}

// A refused count leaves the former one in force, here the 16 of a new grid.
TEST(ColCount, BelowOneIsRefused) {
    HexGridCells cells;
    EXPECT_FALSE(cells.SetHexColCount(0));
    EXPECT_FALSE(cells.SetHexColCount(-4));
    EXPECT_EQ(cells.HexColCount(), 16);
    EXPECT_TRUE(cells.SetHexColCount(1));
    cells.SetHexEndAdr(3);
    // With one byte column the address and text columns remain, and four bytes need four rows and
    // the header. Row 4 is address 3, in one digit as the end address needs no more.
    EXPECT_EQ(cells.ColCount(), 3);
    EXPECT_EQ(cells.NeededRowCount(), 5);
    EXPECT_EQ(cells.CellText(0, 4), "3");
}

TEST(Layout, FixedPitchFontOfEightByFifteen) {
    HexGridCells cells;
    const GridMetrics m{8, 15, 1, 16};
    const GridLayout layout = cells.Layout(true, true, m);
    EXPECT_EQ(layout.colCount, 18);
    EXPECT_EQ(layout.rowCount, 3);
    // Each cell adds 4 pixels to its content: two digits make 2 * 8 + 4 = 20, sixteen characters
    // 16 * 8 + 4 = 132, and the row height is 15 + 4 = 19.
    EXPECT_EQ(layout.defaultColWidth, 20);
    EXPECT_EQ(layout.addressColWidth, 20);
    EXPECT_EQ(layout.textColWidth, 132);
    EXPECT_EQ(layout.rowHeight, 19);
    // 20 + 16 * 20 + 132 + 19 lines + the scroll bar.
    EXPECT_EQ(layout.formClientWidth, 20 + 320 + 132 + 19 + 16);
}

TEST(Layout, TheTextColumnHoldsItsRowAsMeasuredWhole) {
    HexGridCells cells;
    // Sixteen characters of 14.4 pixels: one rounds to 14, the row measures 230.
    const GridLayout layout = cells.Layout(true, true, {14, 28, 1, 16, 230});
    EXPECT_EQ(layout.textColWidth, 234);
    EXPECT_EQ(layout.defaultColWidth, 32);
    EXPECT_EQ(layout.formClientWidth, 32 + 16 * 32 + 234 + 19 + 16);
}

TEST(Layout, AddressColumnFollowsTheWiderEnd) {
    HexGridCells cells;
    cells.SetHexStartAdr(0x10000);
    cells.SetHexEndAdr(0x100FF);
    // Both ends of this range have five hex digits, so the column needs 5 * 8 + 4 = 44 pixels.
    EXPECT_EQ(cells.Layout(true, false, {8, 15, 1, 16}).addressColWidth, 5 * 8 + 4);
    // With the second argument false no window width is given, and the caller has nothing to
    // apply.
    EXPECT_EQ(cells.Layout(true, false, {8, 15, 1, 16}).formClientWidth, std::nullopt);
    // When the cells are not to be sized there is no window width either, even though the second
    // argument asks for one.
    const GridLayout plain = cells.Layout(false, true, {8, 15, 1, 16});
    EXPECT_FALSE(plain.sizeCells);
    EXPECT_EQ(plain.formClientWidth, std::nullopt);
}

} // namespace
} // namespace kestrin::dump
