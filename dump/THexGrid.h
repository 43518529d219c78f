#pragma once
// A hex dump control that holds no bytes: every byte it paints or edits is asked of its owner
// at that moment, and every change the user types is handed to the owner at once.

#include "dump/HexGridCells.h"

#include <QTableView>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace kestrin::dump {

class THexGrid;
class HexGridModel;

/// The owner stores the byte at `aAdr` in `value`.
using TGetHexEvent = std::function<void(THexGrid* sender, std::int32_t aAdr, std::uint8_t& value)>;
/// The owner stores `value` at `aAdr`.
using TSetHexEvent = std::function<void(THexGrid* sender, std::int32_t aAdr, std::uint8_t value)>;

/// Where the control places itself in a parent that has no layout.
enum class TAlign { alNone, alTop };

class THexGrid : public QTableView {
    Q_OBJECT

  public:
    explicit THexGrid(QWidget* owner = nullptr);
    ~THexGrid() override;

    std::int16_t HexColCount() const { return cells_.HexColCount(); }
    /// Counts below 1 are refused and leave the grid as it is.
    void SetHexColCount(std::int16_t value);
    std::int32_t HexStartAdr() const { return cells_.HexStartAdr(); }
    void SetHexStartAdr(std::int32_t value);
    std::int32_t HexEndAdr() const { return cells_.HexEndAdr(); }
    void SetHexEndAdr(std::int32_t value);
    bool AutoSizeCells() const { return autoSizeCells_; }
    void SetAutoSizeCells(bool value);
    bool AutoSizeForm() const { return autoSizeForm_; }
    /// Turning it on aligns a control that is not aligned to the top of its parent.
    void SetAutoSizeForm(bool value);
    TAlign Align() const { return align_; }
    /// alTop keeps the control at the top of a parent without a layout, across the parent's
    /// width; a parent with a layout places the control itself.
    void SetAlign(TAlign value);

    /// The address of the current cell.
    std::int32_t Adr() const { return GetAdr(); }
    /// Moves the current cell to an address in the range; others leave it where it is.
    void SetAdr(std::int32_t value);
    std::int32_t GetAdr() const;

    const TGetHexEvent& OnGetHexValue() const { return onGetHexValue_; }
    void SetOnGetHexValue(TGetHexEvent handler);
    const TSetHexEvent& OnSetHexValue() const { return onSetHexValue_; }
    void SetOnSetHexValue(TSetHexEvent handler);

    // Columns and rows count the fixed header column and row too: column 0 and row 0 are
    // the headers, so the first data cell is column 1, row 1.
    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    void SetRowCount(int value);
    int Col() const;
    int Row() const;
    void SetCol(int value);
    void SetRow(int value);
    int ColWidth(int col) const;
    int RowHeight() const;

    const HexGridCells& Cells() const { return cells_; }
    int GetEditLimit() const { return cells_.GetEditLimit(Col()); }
    std::string GetEditText(int col, int row) const { return cells_.GetEditText(col, row); }
    /// Commits the editor's text; deferred while the owner holds the grid.
    void SetEditText(int col, int row, const QString& text);
    std::string CellText(int col, int row) const { return cells_.CellText(col, row); }

    void RequestLayout();
    /// Applies a pending layout now (painting does it too).
    void UpdateLayout();
    bool LayoutPending() const { return layoutPending_; }

    /// While held (the owner is inside a transfer that may serve window messages), paints
    /// and commits are put off; releasing repaints and replays the commits in order.
    void SetHeld(bool held);
    bool Held() const { return held_; }

    using QTableView::edit;

  protected:
    /// No editor opens while held: the owner cannot give the bytes then, and the editor's
    /// text would be written back when it closes.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void ApplyShape(int cols, int rows);
    void ReplayCommits();
    void ApplyAlign();

    struct PendingCommit {
        int col;
        int row;
        QString text;
    };

    HexGridCells cells_;
    HexGridModel* model_;
    TGetHexEvent onGetHexValue_;
    TSetHexEvent onSetHexValue_;
    bool autoSizeCells_ = true;
    bool autoSizeForm_ = false;
    TAlign align_ = TAlign::alNone;
    bool layoutPending_ = true;
    int colCount_ = 18;
    int rowCount_ = 5;
    bool held_ = false;
    bool paintDeferred_ = false;
    bool replayQueued_ = false;
    std::deque<PendingCommit> pendingCommits_;
};

} // namespace kestrin::dump
