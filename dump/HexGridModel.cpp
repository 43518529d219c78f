/*
 * Translates between a view's zero-based indexes and the grid's cells, whose row 0 and column 0
 * are the fixed ones. Reads and edits go straight through to the grid, so nothing here can go
 * stale except the shape. SetShape must therefore follow a change of the grid's counts, since its
 * begin and end calls are how attached views learn of it.
 */
#include "dump/HexGridModel.h"

#include "dump/THexGrid.h"

namespace kestrin::dump {

HexGridModel::HexGridModel(THexGrid& grid) : QAbstractTableModel(&grid), grid_(grid) {}

int HexGridModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : rows_;
}

int HexGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant HexGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    // Bytes are only asked for the roles that show them, once per cell and paint.
    switch (role) {
    case Qt::DisplayRole:
        // Latin-1 turns each byte into exactly one character; read as UTF-8, codes from 0x80 up
        // would merge or be replaced.
        return QString::fromLatin1(grid_.CellText(col, row));
    case Qt::EditRole:
        return QString::fromLatin1(grid_.GetEditText(col, row));
    default:
        return {};
    }
}

bool HexGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    grid_.SetEditText(index.column() + 1, index.row() + 1, value.toString());
    return true;
}

QVariant HexGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    const std::string text = orientation == Qt::Horizontal ? grid_.CellText(section + 1, 0)
                                                           : grid_.CellText(0, section + 1);
    return QString::fromLatin1(text);
}

Qt::ItemFlags HexGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void HexGridModel::SetShape(int gridRows, int gridCols) {
    // The grid's counts include the fixed row and column: 3 grid rows make 2 model rows, and 0
    // stays 0 instead of -1.
    const int rows = std::max(gridRows - 1, 0);
    const int cols = std::max(gridCols - 1, 0);
    if (cols > cols_) {
        // Both ends of the range count: growing from 16 to 18 columns announces 16 to 17. The
        // stored count changes only between the begin and end calls, as Qt requires.
        beginInsertColumns({}, cols_, cols - 1);
        cols_ = cols;
        endInsertColumns();
    } else if (cols < cols_) {
        beginRemoveColumns({}, cols, cols_ - 1);
        cols_ = cols;
        endRemoveColumns();
    }
    if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
}

} // namespace kestrin::dump
