#pragma once
// Paints a data cell as the grid wants it and runs the in-place editor: the editor holds at
// most the grid's edit limit and hands every change of its text to the grid at once.

#include <QStyledItemDelegate>

namespace kestrin::dump {

class THexGrid;

class HexGridDelegate final : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit HexGridDelegate(THexGrid& grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

  private:
    THexGrid& grid_;
};

} // namespace kestrin::dump
