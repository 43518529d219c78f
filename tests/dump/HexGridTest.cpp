// The hex grid control offscreen: what one paint asks for, the editor's write-through, the
// current cell, the layout, and commits put off while the owner holds the grid.
#include "dump/THexGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <vector>

namespace kestrin::dump {
namespace {

/// A grid on a byte store that records every request; byte i holds (i & 0xFF) unless set.
class GridOnStore : public ::testing::Test {
  protected:
    GridOnStore() {
        grid.resize(800, 600);
        grid.SetOnGetHexValue([this](THexGrid* sender, std::int32_t adr, std::uint8_t& value) {
            EXPECT_EQ(sender, &grid);
            ++asked[adr];
            const auto it = bytes.find(adr);
            value = it != bytes.end() ? it->second : static_cast<std::uint8_t>(adr & 0xFF);
        });
        grid.SetOnSetHexValue([this](THexGrid* sender, std::int32_t adr, std::uint8_t value) {
            EXPECT_EQ(sender, &grid);
            writes.emplace_back(adr, value);
            bytes[adr] = value;
        });
    }
    void Paint() {
        asked.clear();
        (void)grid.grab();
    }
    QLineEdit* Editor() { return grid.findChild<QLineEdit*>(); }

    THexGrid grid;
    std::map<std::int32_t, int> asked;
    std::map<std::int32_t, std::uint8_t> bytes;
    std::vector<std::pair<std::int32_t, std::uint8_t>> writes;
};

TEST_F(GridOnStore, OnePaintAsksEveryVisibleByteTwice) {
    Paint();
    Paint(); // the first paint applied the layout; this one is a plain repaint
    ASSERT_EQ(asked.size(), 32u);
    for (const auto& [adr, times] : asked) {
        EXPECT_GE(adr, 0);
        EXPECT_LE(adr, 31);
        EXPECT_EQ(times, 2) << "address " << adr;
    }
}

TEST_F(GridOnStore, PaintAsksOnlyTheRowsInView) {
    grid.SetHexEndAdr(0x7FFF);
    grid.resize(600, 200);
    Paint();
    Paint();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.begin()->first, 0);
    EXPECT_LT(asked.rbegin()->first, 0x200);
    for (const auto& [adr, times] : asked)
        EXPECT_EQ(times, 2) << "address " << adr;
}

TEST_F(GridOnStore, LayoutFollowsTheFont) {
    Paint();
    const QFontMetrics m(grid.font());
    const int w = m.horizontalAdvance(QStringLiteral("D"));
    EXPECT_EQ(grid.ColCount(), 18);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColWidth(0), 2 * w + 4);
    EXPECT_EQ(grid.ColWidth(1), 2 * w + 4);
    EXPECT_EQ(grid.ColWidth(16), 2 * w + 4);
    // The text column holds its sixteen characters measured as one row: their fractional
    // advances make it wider than 16 * w.
    EXPECT_EQ(grid.ColWidth(17), m.horizontalAdvance(QString(16, QLatin1Char('D'))) + 4);
    EXPECT_EQ(grid.RowHeight(), m.height() + 4);
    EXPECT_FALSE(grid.LayoutPending());

    grid.SetHexEndAdr(0x7FFF);
    EXPECT_TRUE(grid.LayoutPending());
    Paint();
    EXPECT_EQ(grid.RowCount(), 0x800 + 1);
    EXPECT_EQ(grid.ColWidth(0), 4 * w + 4);
}

// The address column is sized from the grid's font, so it must be painted in that font too.
TEST_F(GridOnStore, FixedRowAndColumnPaintInTheGridsFont) {
    EXPECT_EQ(grid.horizontalHeader()->font(), grid.font());
    EXPECT_EQ(grid.verticalHeader()->font(), grid.font());
    QFont larger = grid.font();
    larger.setPixelSize(19);
    grid.setFont(larger);
    Paint();
    EXPECT_EQ(grid.horizontalHeader()->font(), larger);
    EXPECT_EQ(grid.verticalHeader()->font(), larger);
}

/// A text-column row of 'M's with one byte of interest at position 2.
struct RowByteCase {
    std::uint8_t byte;
    const char* what;
};
void PrintTo(const RowByteCase& c, std::ostream* os) {
    *os << c.what;
}

class TextColumnPaint : public GridOnStore, public ::testing::WithParamInterface<RowByteCase> {};

// Every character of a row stands at its own place in the text column: a byte that the text
// engine reads as a mark of its own (0x9C ends a run there, 0xAD has no width) neither hides
// the characters after it nor moves them away from their bytes.
TEST_P(TextColumnPaint, EveryOtherCharacterIsPaintedAtItsPlace) {
    for (std::int32_t adr = 0; adr < 16; ++adr)
        bytes[adr] = 'M';
    bytes[2] = GetParam().byte;
    Paint();
    const QImage shot = grid.viewport()->grab().toImage();
    const QRect cell = grid.visualRect(grid.model()->index(0, grid.ColCount() - 2));
    const qreal advance = QFontMetricsF(grid.font()).horizontalAdvance(QLatin1Char('M'));
    for (int i = 0; i < 16; ++i) {
        if (i == 2) continue;
        const int left = cell.left() + 2 + qRound(i * advance);
        const int right = cell.left() + 2 + qRound((i + 1) * advance) - 1;
        int ink = 0;
        for (int x = left; x <= right; ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (qGray(shot.pixel(x, y)) < 128) ++ink;
        EXPECT_GT(ink, 0) << "no ink for character " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(GridOnStore, TextColumnPaint,
                         ::testing::Values(RowByteCase{'A', "a letter"},
                                           RowByteCase{0x9C, "string terminator 9C"},
                                           RowByteCase{0xAD, "soft hyphen AD"},
                                           RowByteCase{0x85, "next line 85"},
                                           RowByteCase{0x7F, "delete 7F"}));

// All 256 byte values in the text column: a control code or a character the grid's own font
// has no glyph for is a dot, never an empty box.
TEST_F(GridOnStore, TheTextColumnShowsDotsForWhatItsFontCannotDraw) {
    grid.SetHexEndAdr(255);
    Paint();
    const QFontMetrics metrics(grid.font());
    int lacking = 0;
    for (int b = 0; b < 256; ++b) {
        const int row = b / 16 + 1;
        const std::string text = grid.CellText(17, row);
        ASSERT_EQ(text.size(), 16u) << "row " << row;
        const bool control = b < 0x20 || (b >= 0x7F && b <= 0x9F);
        const bool drawable = metrics.inFont(QChar(b));
        if (!control && !drawable) ++lacking;
        const char expected = control || !drawable ? '.' : static_cast<char>(b);
        EXPECT_EQ(text[static_cast<std::size_t>(b % 16)], expected) << "byte " << b;
    }
    RecordProperty("CharactersTheFontLacks", lacking);
}

TEST_F(GridOnStore, EmptyRangeKeepsTheRowsAndShowsNoBytes) {
    Paint();
    grid.SetHexEndAdr(-1);
    Paint();
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(grid.CellText(0, 2), "00000010");
}

TEST_F(GridOnStore, ColCountBelowOneIsRefused) {
    Paint();
    grid.SetHexColCount(0);
    EXPECT_EQ(grid.HexColCount(), 16);
    EXPECT_FALSE(grid.LayoutPending());
    grid.SetHexColCount(8);
    Paint();
    EXPECT_EQ(grid.ColCount(), 10);
    EXPECT_EQ(grid.RowCount(), 5);
}

TEST_F(GridOnStore, TypingWritesAfterEveryKeyAndOnceMoreOnClose) {
    bytes[0] = 0x3F;
    Paint();
    grid.SetAdr(0);
    QTest::keyClick(&grid, Qt::Key_A, Qt::NoModifier);
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->maxLength(), 2);
    QTest::keyClick(editor, Qt::Key_5);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor closes from the event loop
    EXPECT_EQ(writes, (std::vector<std::pair<std::int32_t, std::uint8_t>>{
                          {0, 0x0A}, {0, 0xA5}, {0, 0xA5}}));
}

TEST_F(GridOnStore, TextColumnEditorWritesCharacters) {
    bytes[16] = 0x1F;
    Paint();
    grid.SetCol(17);
    grid.SetRow(2);
    QTest::keyClick(&grid, Qt::Key_F2);
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->maxLength(), 16);
    EXPECT_EQ(editor->text(), QString(16, '.'));
    writes.clear();
    editor->setCursorPosition(0);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, "Z");
    ASSERT_FALSE(writes.empty());
    // "Z" then fifteen dots: the dots over control codes leave those bytes alone.
    EXPECT_EQ(writes.back(), (std::pair<std::int32_t, std::uint8_t>{16, 'Z'}));
    for (const auto& [adr, value] : writes)
        EXPECT_EQ(adr, 16);
}

TEST_F(GridOnStore, WithoutGetEventTheEditorOpensEmptyAndCommitsNothing) {
    grid.SetOnGetHexValue(nullptr);
    Paint();
    grid.SetAdr(0);
    QTest::keyClick(&grid, Qt::Key_F2);
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "");
    QTest::keyClicks(editor, "12");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(grid.CellText(1, 0), "00");
    EXPECT_EQ(grid.CellText(0, 2), "10");
    EXPECT_EQ(grid.CellText(1, 1), "");
}

struct AdrCase {
    const char* name;
    std::int32_t start;
    std::int32_t end;
    std::int32_t target;
    int col;
    int row;
};

void PrintTo(const AdrCase& c, std::ostream* os) {
    *os << c.name << ": range " << c.start << ".." << c.end << ", target " << c.target;
}

class CurrentCell : public ::testing::TestWithParam<AdrCase> {};

TEST_P(CurrentCell, AdrMovesOnlyWithinTheRange) {
    const AdrCase& c = GetParam();
    THexGrid grid;
    grid.SetHexStartAdr(c.start);
    grid.SetHexEndAdr(c.end);
    (void)grid.grab();
    grid.SetCol(3);
    grid.SetRow(2);
    const std::int32_t before = grid.Adr();
    EXPECT_EQ(before, c.start + 16 + 2);
    grid.SetAdr(c.target);
    EXPECT_EQ(grid.Col(), c.col);
    EXPECT_EQ(grid.Row(), c.row);
    if (c.target >= c.start && c.target <= c.end) {
        EXPECT_EQ(grid.Adr(), c.target);
    } else {
        EXPECT_EQ(grid.Adr(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, CurrentCell,
                         ::testing::Values(AdrCase{"First", 0, 255, 0, 1, 1},
                                           AdrCase{"Last", 0, 255, 255, 16, 16},
                                           AdrCase{"Middle", 0, 255, 0x47, 8, 5},
                                           AdrCase{"PastTheEnd", 0, 255, 256, 3, 2},
                                           AdrCase{"Negative", 0, 255, -1, 3, 2},
                                           AdrCase{"BeforeAShiftedStart", 0x100, 0x1FF, 0xFF, 3, 2},
                                           AdrCase{"InAShiftedRange", 0x100, 0x1FF, 0x111, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridOnStore, HeldGridPutsOffPaintsAndCommits) {
    Paint();
    grid.SetHeld(true);
    Paint();
    EXPECT_TRUE(asked.empty());
    grid.SetEditText(1, 1, "12");
    grid.SetEditText(2, 1, "34");
    EXPECT_TRUE(writes.empty());
    grid.SetHeld(false);
    EXPECT_TRUE(writes.empty()); // replayed from the event loop, not inside the releasing call
    QApplication::processEvents();
    EXPECT_EQ(writes, (std::vector<std::pair<std::int32_t, std::uint8_t>>{{0, 0x12}, {1, 0x34}}));
    Paint();
    EXPECT_EQ(asked.size(), 32u);
}

TEST(AutoSizeForm, WindowWidthFollowsTheColumns) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new THexGrid(&window);
    layout->addWidget(grid);
    window.resize(300, 300);
    grid->SetAutoSizeForm(true);
    window.show();
    grid->UpdateLayout();
    const int columns = grid->verticalHeader()->width() + grid->horizontalHeader()->length();
    const int scrollBar = grid->verticalScrollBar()->sizeHint().width();
    EXPECT_GE(window.width(), columns + scrollBar);
    EXPECT_LE(window.width(), columns + scrollBar + 2 * grid->frameWidth() + 8);
    EXPECT_EQ(window.height(), 300);
}

} // namespace
} // namespace kestrin::dump

namespace kestrin::dump {
namespace {

TEST(AutoSizeForm, AlignsAGridThatIsNotAlignedToTheTop) {
    QWidget window;
    window.resize(700, 400);
    auto* grid = new THexGrid(&window);
    grid->setGeometry(50, 60, 200, 150);
    window.show(); // a hidden window hands its resizes on only when it is shown
    ASSERT_EQ(grid->Align(), TAlign::alNone);
    grid->SetAutoSizeForm(true);
    EXPECT_EQ(grid->Align(), TAlign::alTop);
    EXPECT_EQ(grid->geometry(), QRect(0, 0, 700, 150));
    // The layout sizes the window to the columns, and the grid follows the window's width.
    grid->UpdateLayout();
    EXPECT_NE(window.width(), 700);
    EXPECT_EQ(grid->geometry(), QRect(0, 0, window.width(), 150));
    const int columns = grid->verticalHeader()->width() + grid->horizontalHeader()->length();
    EXPECT_GE(grid->viewport()->width(), grid->horizontalHeader()->length());
    EXPECT_LE(window.width(),
              columns + grid->verticalScrollBar()->sizeHint().width() + 2 * grid->frameWidth() + 8);
}

TEST(AutoSizeForm, KeepsAnAlignmentThatWasSet) {
    QWidget window;
    window.resize(700, 400);
    auto* grid = new THexGrid(&window);
    window.show();
    grid->SetAlign(TAlign::alTop);
    grid->SetAutoSizeForm(true);
    grid->SetAutoSizeForm(false);
    EXPECT_EQ(grid->Align(), TAlign::alTop);
    grid->SetAlign(TAlign::alNone);
    grid->setGeometry(10, 10, 100, 100);
    window.resize(500, 300);
    EXPECT_EQ(grid->geometry(), QRect(10, 10, 100, 100));
}

} // namespace
} // namespace kestrin::dump
