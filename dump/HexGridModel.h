#pragma once
// The grid's model: it keeps only the shape and asks the grid (and so its owner) for every
// text at the moment a view wants it.

#include <QAbstractTableModel>

namespace kestrin::dump {

class THexGrid;

/// Model row r and column c stand for the grid's row r + 1 and column c + 1: the grid's fixed
/// row and column are the view's headers.
class HexGridModel final : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit HexGridModel(THexGrid& grid);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Grows or shrinks to the grid's row and column count, keeping the cells that stay.
    void SetShape(int gridRows, int gridCols);

  private:
    THexGrid& grid_;
    int rows_ = 0;
    int cols_ = 0;
};

} // namespace kestrin::dump
