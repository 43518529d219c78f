#pragma once
// The grid's fixed row (offsets within a row) and fixed column (row addresses), painted like
// the data cells: text 2 pixels in from the top-left corner, in the grid's font.

#include <QHeaderView>

namespace kestrin::dump {

class HexGridHeader final : public QHeaderView {
    Q_OBJECT

  public:
    HexGridHeader(Qt::Orientation orientation, QWidget* parent);

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

} // namespace kestrin::dump
