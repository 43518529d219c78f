/*
 * Draws a header section by hand: a ground in the button colour, lines along the right and bottom
 * edges, then whatever text the model's headerData gives for that section.
 */
#include "dump/HexGridHeader.h"

#include <QPainter>

namespace kestrin::dump {

HexGridHeader::HexGridHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
    // A style's own minimum could otherwise be larger than a row height or column width set for
    // the grid.
    setMinimumSectionSize(1);
    setSectionResizeMode(QHeaderView::Fixed);
}

void HexGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    painter->fillRect(rect, palette().button());
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const QString text =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    if (!text.isEmpty()) {
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->setFont(font());
        // Keeps a text wider than its section from running into the next one.
        painter->setClipRect(rect);
        painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    }
    painter->restore();
}

} // namespace kestrin::dump
