#include "dump/HexGridDelegate.h"

#include "dump/THexGrid.h"

#include <QFontMetricsF>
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
        // One character at a time, each at its place in the fixed font: painted as one run,
        // a byte 9C would end the text there (the painter reads it as the end of a length
        // variant) and an AD would take no room, so later characters would vanish or stand
        // under the wrong byte.
        const qreal advance = QFontMetricsF(grid_.font()).horizontalAdvance(QLatin1Char('D'));
        const QRectF area = QRectF(opt.rect).adjusted(2, 2, 0, 0);
        for (qsizetype i = 0; i < opt.text.size(); ++i)
            painter->drawText(area.adjusted(i * advance, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                              QString(opt.text.at(i)));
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
