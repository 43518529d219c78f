/*
 * Shows and edits bytes it does not store: cells_ maps addresses to cells and asks the owner's
 * handlers for data, while Qt's table supplies selection, scrolling and editors. Changes to range,
 * columns or font only mark the layout as pending, and UpdateLayout applies it at the next paint
 * or when SetAdr needs it. While the owner holds the grid, paints are skipped, editors stay shut
 * and commits queue up; release repaints and replays them from the event loop. Public column and
 * row numbers are one above Qt's, since the headers count as column 0 and row 0.
 */
#include "dump/THexGrid.h"

#include "dump/HexGridDelegate.h"
#include "dump/HexGridHeader.h"
#include "dump/HexGridModel.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>

namespace kestrin::dump {

namespace {

/// Qt draws a grid line inside each section; the cell's own width is what the layout gives.
constexpr int kGridLine = 1;

} // namespace

// The model is built before colCount_, rowCount_ and the flags are initialised, because members
// follow their declaration order. Its constructor must therefore not read them through the grid
// reference.
THexGrid::THexGrid(QWidget* owner) : QTableView(owner), model_(new HexGridModel(*this)) {
    setHorizontalHeader(new HexGridHeader(Qt::Horizontal, this));
    setVerticalHeader(new HexGridHeader(Qt::Vertical, this));
    setModel(model_);
    setItemDelegate(new HexGridDelegate(*this));
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The layout is always given a scroll bar width, so the bar stays visible even when all rows
    // fit. Otherwise the calculated width would be off whenever it disappeared.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setFixedPitch(true);
    // A font change ends up in changeEvent, which passes the font to both headers, so the custom
    // headers have to be in place by now.
    setFont(fixed);

    // The model needs its shape first, or there would be no cell at index 0, 0 to make current. In
    // the grid's own numbering that cell is column 1, row 1.
    ApplyShape(colCount_, rowCount_);
    setCurrentIndex(model_->index(0, 0));
    layoutPending_ = true;
}

THexGrid::~THexGrid() = default;

void THexGrid::SetHexColCount(std::int16_t value) {
    if (value == cells_.HexColCount()) return;
    if (cells_.SetHexColCount(value)) RequestLayout();
}

// An unchanged value returns early here and in the other setters, because a layout request
// repaints the grid and each repaint asks the owner for the visible bytes again.
void THexGrid::SetHexStartAdr(std::int32_t value) {
    if (value == cells_.HexStartAdr()) return;
    cells_.SetHexStartAdr(value);
    RequestLayout();
}

void THexGrid::SetHexEndAdr(std::int32_t value) {
    if (value == cells_.HexEndAdr()) return;
    cells_.SetHexEndAdr(value);
    RequestLayout();
}

void THexGrid::SetAutoSizeCells(bool value) {
    if (value == autoSizeCells_) return;
    autoSizeCells_ = value;
    RequestLayout();
}

void THexGrid::SetAutoSizeForm(bool value) {
    if (value == autoSizeForm_) return;
    autoSizeForm_ = value;
    // The window is sized to the grid's width, so the grid must span the window.
    if (autoSizeForm_ && align_ == TAlign::alNone) SetAlign(TAlign::alTop);
    RequestLayout();
}

// The filter on the parent lets the grid follow the parent's width while aligned; going back to
// alNone removes it. The final ApplyAlign places the grid at once instead of at the next resize.
void THexGrid::SetAlign(TAlign value) {
    if (value == align_) return;
    align_ = value;
    if (QWidget* parent = parentWidget()) {
        if (align_ == TAlign::alNone) {
            parent->removeEventFilter(this);
        } else {
            parent->installEventFilter(this);
        }
    }
    ApplyAlign();
}

// Only position and width are set, and the height stays as it is. A parent with a layout is left
// alone, since both would otherwise set the same geometry.
void THexGrid::ApplyAlign() {
    QWidget* parent = parentWidget();
    if (align_ != TAlign::alTop || !parent || parent->layout()) return;
    setGeometry(0, 0, parent->width(), height());
}

bool THexGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) ApplyAlign();
    // The event is passed on rather than swallowed, so the parent still handles its own resize.
    return QTableView::eventFilter(watched, event);
}

// Wraps the handler so that the owner receives this grid as sender, which cells_ knows nothing of.
// An empty handler clears the hook in cells_ instead of being wrapped, because calling an empty
// std::function throws. SetOnSetHexValue works the same way.
void THexGrid::SetOnGetHexValue(TGetHexEvent handler) {
    onGetHexValue_ = std::move(handler);
    if (onGetHexValue_) {
        cells_.OnGetHexValue = [this](std::int32_t adr, std::uint8_t& value) {
            onGetHexValue_(this, adr, value);
        };
    } else {
        cells_.OnGetHexValue = nullptr;
    }
}

void THexGrid::SetOnSetHexValue(TSetHexEvent handler) {
    onSetHexValue_ = std::move(handler);
    if (onSetHexValue_) {
        cells_.OnSetHexValue = [this](std::int32_t adr, std::uint8_t value) {
            onSetHexValue_(this, adr, value);
        };
    } else {
        cells_.OnSetHexValue = nullptr;
    }
}

std::int32_t THexGrid::GetAdr() const {
    return cells_.CellToAdr(Col(), Row());
}

void THexGrid::SetAdr(std::int32_t value) {
    if (!cells_.InRange(value)) return;
    // The cell must exist before it can become the current one.
    if (layoutPending_) UpdateLayout();
    const Cell cell = cells_.AdrToCell(value);
    // Column and row are set one after the other, so the current cell briefly sits in the new
    // column of the old row.
    SetCol(cell.col);
    SetRow(cell.row);
}

// Row 0 is the header, so 2 is the smallest count that leaves a data row. The count lasts until a
// layout supplies one of its own.
void THexGrid::SetRowCount(int value) {
    if (value < 2 || value == rowCount_) return;
    ApplyShape(colCount_, value);
}

// Qt counts data columns from 0, so its column 0 is 1 here. Without a current cell, Col and Row
// both answer 1, the first data cell.
int THexGrid::Col() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() + 1 : 1;
}

int THexGrid::Row() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 1;
}

// A column for which the model has no valid index leaves the current cell where it is; the same
// goes for rows in SetRow.
void THexGrid::SetCol(int value) {
    const QModelIndex target = model_->index(Row() - 1, value - 1);
    if (target.isValid()) setCurrentIndex(target);
}

void THexGrid::SetRow(int value) {
    const QModelIndex target = model_->index(value - 1, Col() - 1);
    if (target.isValid()) setCurrentIndex(target);
}

// Sections are stored with the grid line included, so a cell laid out 20 wide has a section of 21
// and is reported as 20 again. Column 0 is the address column, which is the vertical header.
int THexGrid::ColWidth(int col) const {
    if (col == 0) return verticalHeader()->width() - kGridLine;
    return horizontalHeader()->sectionSize(col - 1) - kGridLine;
}

int THexGrid::RowHeight() const {
    return verticalHeader()->defaultSectionSize() - kGridLine;
}

void THexGrid::SetEditText(int col, int row, const QString& text) {
    if (held_) {
        // A commit typed while a transfer serves window messages waits for that transfer.
        pendingCommits_.push_back({col, row, text});
        return;
    }
    if (cells_.SetEditText(col, row, text.toStdU16String())) viewport()->update();
}

// Only marks the layout and schedules paints, so several property changes in a row cost one
// layout. The headers have viewports of their own and need their own update.
void THexGrid::RequestLayout() {
    layoutPending_ = true;
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

void THexGrid::ApplyShape(int cols, int rows) {
    colCount_ = cols;
    rowCount_ = rows;
    model_->SetShape(rows, cols);
}

void THexGrid::UpdateLayout() {
    if (!layoutPending_) return;
    // Cleared before the work starts, so a nested call returns at once and a request made during
    // the layout is kept for the next paint.
    layoutPending_ = false;
    const QFontMetrics metrics(font());
    GlyphSet glyphs;
    for (int b = 0; b < 256; ++b)
        glyphs.set(static_cast<std::size_t>(b), metrics.inFont(QChar(b)));
    cells_.SetGlyphs(glyphs);
    GridMetrics m;
    m.charWidth = metrics.horizontalAdvance(QStringLiteral("D"));
    // Every character of the text column has the width of "D" in a fixed font; measured as
    // one run, their fractional advances add up as the painter lays them out.
    m.textRunWidth = metrics.horizontalAdvance(QString(cells_.HexColCount(), QLatin1Char('D')));
    m.textHeight = metrics.height();
    m.gridLineWidth = kGridLine;
    m.scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const GridLayout layout = cells_.Layout(autoSizeCells_, autoSizeForm_, m);

    // The new shape comes before the sizes, because the loops below run over the sections that
    // exist by then.
    ApplyShape(layout.colCount, layout.rowCount.value_or(rowCount_));
    if (layout.sizeCells) {
        QHeaderView* top = horizontalHeader();
        QHeaderView* left = verticalHeader();
        top->setDefaultSectionSize(layout.defaultColWidth + kGridLine);
        for (int i = 0; i < top->count(); ++i)
            top->resizeSection(i, layout.defaultColWidth + kGridLine);
        // Must follow the loop, which gives every column the default width. TextCol counts the
        // header column, hence the minus 1 for Qt's section.
        top->resizeSection(cells_.TextCol() - 1, layout.textColWidth + kGridLine);
        top->setFixedHeight(layout.rowHeight + kGridLine);
        left->setFixedWidth(layout.addressColWidth + kGridLine);
        left->setDefaultSectionSize(layout.rowHeight + kGridLine);
        for (int i = 0; i < left->count(); ++i)
            left->resizeSection(i, layout.rowHeight + kGridLine);
        if (layout.formClientWidth) {
            QWidget* form = window();
            if (form != this) {
                // The grid's own frame and whatever the window puts beside the grid come on top.
                if (form->layout()) form->layout()->activate();
                // Keeps whatever the window has next to the grid. With a window of 700 and a grid
                // of 640, 60 lie beside it; a client width of 500 and a frame of 1 then give 500 +
                // 2 + 60 = 562.
                const int beside = form->width() - width();
                form->resize(*layout.formClientWidth + 2 * frameWidth() + beside, form->height());
            }
        }
    }
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

// The hold is a flag, not a count: one release ends it however often it was set. Commits are
// replayed through the event loop, so the writes they cause start after the releasing code has
// returned; replayQueued_ keeps a second replay from being queued meanwhile.
void THexGrid::SetHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    if (held_) return;
    if (paintDeferred_) {
        paintDeferred_ = false;
        viewport()->update();
    }
    if (!pendingCommits_.empty() && !replayQueued_) {
        replayQueued_ = true;
        QMetaObject::invokeMethod(
            this, [this] { ReplayCommits(); }, Qt::QueuedConnection);
    }
}

void THexGrid::ReplayCommits() {
    replayQueued_ = false;
    // A replayed commit reaches the owner, whose transfer may hold the grid again, so held_ is
    // checked each round. What is left then waits for the next release. Each entry is removed
    // before it is committed, so a nested replay cannot write it twice.
    while (!pendingCommits_.empty() && !held_) {
        const PendingCommit next = pendingCommits_.front();
        pendingCommits_.pop_front();
        SetEditText(next.col, next.row, next.text);
    }
}

bool THexGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (held_) return false;
    return QTableView::edit(index, trigger, event);
}

void THexGrid::paintEvent(QPaintEvent* event) {
    // The layout comes first, even while held, since it can change the number of rows and columns
    // to be painted.
    UpdateLayout();
    if (held_) {
        // Painting asks the owner for bytes, which would start a transfer inside the running one.
        paintDeferred_ = true;
        return;
    }
    QTableView::paintEvent(event);
}

void THexGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // The fixed row and column are sized by this font and must be painted in it; the
        // table's vertical header does not follow the table's font on its own.
        horizontalHeader()->setFont(font());
        verticalHeader()->setFont(font());
        RequestLayout();
    }
    QTableView::changeEvent(event);
}

} // namespace kestrin::dump
