#include "dump/HexGridDelegate.h"

#include "dump/THexGrid.h"

#include <QLineEdit>
#include <QPainter>

namespace kestrin::dump {

HexGridDelegate::HexGridDelegate(THexGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

void HexGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index); // the one request for this cell's text
    const bool selected = opt.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(opt.rect, selected ? opt.palette.highlight() : opt.palette.base());
    if (!opt.text.isEmpty()) {
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(grid_.font());
        painter->setClipRect(opt.rect);
        painter->drawText(opt.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, opt.text);
    }
    painter->restore();
}

QWidget* HexGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setFont(grid_.font());
    editor->setTextMargins(1, 0, 0, 0);
    editor->setMaxLength(grid_.GetEditLimit());
    // Every change the user makes is written at once: the grid has no confirmation step.
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    connect(editor, &QLineEdit::textEdited, this,
            [this, col, row](const QString& text) { grid_.SetEditText(col, row, text); });
    return editor;
}

void HexGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = static_cast<QLineEdit*>(editor);
    line->setText(index.data(Qt::EditRole).toString());
    line->selectAll();
}

void HexGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const {
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

void HexGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const {
    editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
}

} // namespace kestrin::dump
