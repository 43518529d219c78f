/*
 * Draws a WireViewModel as a Qt widget: line names in a gutter, then events, violation labels, the
 * SDA and SCL traces and a time axis. Wheel, keys and the public zoom and scroll calls change the
 * model first, then ask for a repaint and emit rangeChanged, so listeners read the new range.
 * Painting and tooltips take their rows from the same Layout and their left edge from the same
 * Gutter, which keeps what is hovered in line with what is drawn. Model positions start at the
 * gutter's right edge, so widget positions need the gutter subtracted.
 */
#include "wire/window/WireCanvas.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace kestrin::wire {

namespace {

// Zooming out uses the reciprocal, so a step in and a step out cancel, apart from rounding and the
// limits of the range.
constexpr double kZoomStep = 1.5;
constexpr int kTraceHeight = 34;
constexpr int kMinTickSpacing = 90;

// The three conditions share one colour, so a tag that joins several of them can keep the fill of
// its first.
QColor Fill(WireEventKind kind) {
    switch (kind) {
    case WireEventKind::Start:
    case WireEventKind::RepeatedStart:
    case WireEventKind::Stop:
        return QColor(0x4f, 0x7f, 0xc8);
    case WireEventKind::Address:
        return QColor(0xf2, 0xd4, 0x8c);
    case WireEventKind::Data:
        return QColor(0xb6, 0xdc, 0xb0);
    case WireEventKind::Ack:
        return QColor(0xd8, 0xd8, 0xd8);
    case WireEventKind::Nack:
        return QColor(0xf0, 0xa8, 0x70);
    case WireEventKind::Partial:
        return QColor(0xe8, 0xb0, 0xb0);
    }
    // Reached only by a value outside the enumerators. With no default label above, compilers that
    // check enum switches can point out a kind that was left out.
    return Qt::lightGray;
}

// These kinds begin and end at the same instant and have no width to fill, so they are drawn as
// lines with tags instead of boxes.
bool IsPoint(WireEventKind kind) {
    return kind == WireEventKind::Start || kind == WireEventKind::RepeatedStart ||
           kind == WireEventKind::Stop;
}

const QColor kViolation(0xd0, 0x20, 0x20);

} // namespace

WireCanvas::WireCanvas(QWidget* parent) : QWidget(parent) {
    // Key events need the focus, which this policy lets the widget take by Tab as well as by a
    // click.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Tells Qt not to clear the background first, so paintEvent has to cover the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(false);
}

QSize WireCanvas::sizeHint() const {
    // The axis labels start 6 pixels below the axis and are one line high, so 12 leaves 6 pixels
    // under them.
    return {900, Layout().axisTop + fontMetrics().height() + 12};
}

QSize WireCanvas::minimumSizeHint() const {
    return {300, Layout().axisTop + fontMetrics().height() + 12};
}

int WireCanvas::Gutter() const {
    // The names are drawn from 4 pixels in, in a box 8 narrower than the gutter, which leaves 8
    // pixels beyond the text of SCL.
    return fontMetrics().horizontalAdvance(QStringLiteral("SCL")) + 16;
}

// Stacks the rows from top to bottom, each placed from the one before, so a change in one height
// moves everything below it. With a font 16 high, the events start at 8, the violation labels at
// 36, SDA at 60, SCL at 108 and the axis at 152.
WireCanvas::Rows WireCanvas::Layout() const {
    const int line = fontMetrics().height();
    Rows r{};
    r.eventsTop = 8;
    r.eventsHeight = line + 8;
    r.violationsTop = r.eventsTop + r.eventsHeight + 4;
    r.violationsHeight = line + 2;
    r.traceHeight = kTraceHeight;
    r.sdaTop = r.violationsTop + r.violationsHeight + 6;
    r.sclTop = r.sdaTop + r.traceHeight + 14;
    r.axisTop = r.sclTop + r.traceHeight + 10;
    return r;
}

void WireCanvas::UpdateWidth() {
    // Leaves 8 pixels free on the right; the lower bound covers a widget narrower than its gutter.
    model_.SetWidth(std::max(1, width() - Gutter() - 8));
}

void WireCanvas::SetRecording(wire::WireRecording recording) {
    UpdateWidth();
    model_.SetRecording(std::move(recording));
    // Lets paintEvent go past its placeholder text, even for a recording without changes.
    hasRun_ = true;
    update();
    emit rangeChanged();
}

void WireCanvas::ZoomIn() {
    // Buttons and keys have no pointer position to hold on to, so they zoom about the middle; the
    // wheel zooms about the pointer.
    model_.ZoomAt(model_.Width() / 2, kZoomStep);
    update();
    emit rangeChanged();
}

void WireCanvas::ZoomOut() {
    model_.ZoomAt(model_.Width() / 2, 1 / kZoomStep);
    update();
    emit rangeChanged();
}

void WireCanvas::ShowAll() {
    model_.ShowAll();
    update();
    emit rangeChanged();
}

void WireCanvas::ScrollByPage(double fraction) {
    // A fraction of the visible width, negative for earlier: 0.125 at 800 pixels moves the range
    // by 100 pixels' worth of time.
    model_.ScrollBy(fraction * model_.Width());
    update();
    emit rangeChanged();
}

void WireCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The time range stays as it was and is spread over the new width; only the scale changes. Qt
    // repaints after a resize, so no update is needed here.
    UpdateWidth();
    emit rangeChanged();
}

void WireCanvas::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    const double x = event->position().x() - Gutter();
    if (angle.x() != 0 || (event->modifiers() & Qt::ShiftModifier)) {
        // A sideways wheel, or Shift with the wheel, scrolls.
        const int delta = angle.x() != 0 ? angle.x() : angle.y();
        // Qt reports 120 for one notch of a usual wheel, so a notch moves an eighth of the width,
        // as an arrow key does. The minus sign makes a positive turn go to earlier times.
        model_.ScrollBy(-delta / 120.0 * model_.Width() / 8);
    } else if (angle.y() != 0) {
        // Only the sign of the turn counts, so each wheel event zooms by one step however large
        // its delta.
        model_.ZoomAt(x, angle.y() > 0 ? kZoomStep : 1 / kZoomStep);
    }
    update();
    emit rangeChanged();
    // Accepted so that a scrolling parent does not move as well.
    event->accept();
}

void WireCanvas::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many layouts plus is Shift with the equals key, so the bare key zooms in too.
    case Qt::Key_Equal:
        ZoomIn();
        return;
    case Qt::Key_Minus:
        ZoomOut();
        return;
    case Qt::Key_Left:
        ScrollByPage(-0.125);
        return;
    case Qt::Key_Right:
        ScrollByPage(0.125);
        return;
    case Qt::Key_PageUp:
        // Nine tenths of a page keeps a strip of the old view in sight for orientation.
        ScrollByPage(-0.9);
        return;
    case Qt::Key_PageDown:
        ScrollByPage(0.9);
        return;
    case Qt::Key_Home:
    case Qt::Key_0:
        ShowAll();
        return;
    default:
        // Hands other keys on, so that the parent widgets still get a chance at them.
        QWidget::keyPressEvent(event);
    }
}

// Picks the text by row. From the violation labels down to the axis a violation comes first, as
// its band runs through both traces; over the traces the time under the pointer is the fallback.
// Above that only events answer, and the rest gives an empty string, which means no tip. Times
// count from the first change, as on the axis.
QString WireCanvas::TipAt(QPoint pos) const {
    const double x = pos.x() - Gutter();
    // Left of zero lies the gutter, where TimeAt would give times before the shown range.
    if (x < 0) return {};
    const Rows rows = Layout();
    if (pos.y() >= rows.violationsTop && pos.y() < rows.axisTop) {
        if (const auto v = model_.ViolationAt(x)) {
            return QString::fromStdString(
                wire::DescribeInterval(v->interval) + ", from " +
                wire::FormatDuration(v->interval.beginNs - model_.OriginNs()));
        }
    }
    if (pos.y() < rows.violationsTop) {
        if (const auto e = model_.EventAt(x)) {
            return QString::fromStdString(
                e->event.Description() + " at " +
                wire::FormatDuration(e->event.beginNs - model_.OriginNs()));
        }
    }
    if (pos.y() >= rows.sdaTop && pos.y() < rows.axisTop) {
        return QString::fromStdString(wire::FormatDuration(model_.TimeAt(x) - model_.OriginNs()));
    }
    return {};
}

bool WireCanvas::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = TipAt(help->pos());
        if (tip.isEmpty()) {
            // A tip from an earlier position could otherwise stay up. The ignored event can then
            // go on to the parent widget.
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void WireCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Has to come first and cover everything, because the widget is marked as opaque.
    p.fillRect(rect(), palette().color(QPalette::Base));
    const Rows rows = Layout();
    const int gutter = Gutter();

    p.setPen(palette().color(QPalette::Text));
    p.drawText(QRect(4, rows.sdaTop, gutter - 8, rows.traceHeight),
               Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("SDA"));
    p.drawText(QRect(4, rows.sclTop, gutter - 8, rows.traceHeight),
               Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("SCL"));

    if (!hasRun_) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(QRect(gutter, rows.sdaTop, width() - gutter,
                         rows.sclTop + rows.traceHeight - rows.sdaTop),
                   Qt::AlignCenter, tr("Nothing on the wire yet: send a line or scan the bus."));
        return;
    }
    p.save();
    // From here on the painters use the model's positions directly. The line names were drawn
    // before this, since the clip shuts out the gutter.
    p.translate(gutter, 0);
    // One pixel more than the width, so that a line exactly at the right edge still shows.
    p.setClipRect(QRect(0, 0, static_cast<int>(model_.Width()) + 1, height()));
    // The order sets what lies on top: the violation bands go under the traces, and the dashed
    // condition lines over them.
    PaintViolations(p, rows);
    PaintTrace(p, true, rows.sdaTop, rows.traceHeight);
    PaintTrace(p, false, rows.sclTop, rows.traceHeight);
    PaintEvents(p, rows);
    PaintAxis(p, rows);
    p.restore();
}

void WireCanvas::PaintTrace(QPainter& p, bool sda, int top, int height) const {
    const auto steps = model_.Steps(sda);
    // The inset of 2 keeps the 2 pixel pen inside the row: a top of 60 and a height of 34 put high
    // at 62 and low at 92.
    const double high = top + 2;
    const double low = top + height - 2;
    QPainterPath path;
    double y = steps.front().level ? high : low;
    path.moveTo(0, y);
    // The first step is only the level at the left edge, already used above. Each later one is
    // drawn as a flat run at the old level followed by a vertical edge.
    for (std::size_t i = 1; i < steps.size(); ++i) {
        path.lineTo(steps[i].x, y);
        y = steps[i].level ? high : low;
        path.lineTo(steps[i].x, y);
    }
    // The last level holds up to the right edge; without this a line with no change in range would
    // not be drawn at all.
    path.lineTo(model_.Width(), y);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(sda ? QColor(0x10, 0x60, 0x10) : QColor(0x10, 0x30, 0x90), 2));
    p.drawPath(path);
}

void WireCanvas::PaintEvents(QPainter& p, const Rows& rows) const {
    const QFontMetrics fm = fontMetrics();
    const int top = rows.eventsTop;
    const int h = rows.eventsHeight;
    p.setRenderHint(QPainter::Antialiasing, true);
    const auto events = model_.VisibleEvents();
    for (const auto& placed : events) {
        const wire::WireEvent& e = placed.event;
        if (IsPoint(e.kind)) continue;
        // At least a pixel wide, so that bytes stay visible when zoomed far out.
        const QRectF box(placed.x0, top, std::max(1.0, placed.x1 - placed.x0), h);
        p.setPen(QPen(Fill(e.kind).darker(140), 1));
        p.setBrush(Fill(e.kind));
        p.drawRoundedRect(box, 3, 3);
        p.setPen(palette().color(QPalette::Text));
        QString shown = QString::fromStdString(e.Label());
        if (fm.horizontalAdvance(shown) > box.width() - 6) {
            // An acknowledge is narrow: its short form fits where the long one does not.
            if (e.kind == WireEventKind::Ack) shown = QStringLiteral("A");
            if (e.kind == WireEventKind::Nack) shown = QStringLiteral("N");
        }
        // Looser than the test above: in a box 20 wide, a data label of 16 is over 14 but still
        // drawn, while an acknowledge of that width has already become its letter. A text that
        // does not fit is dropped, and the hover still gives it.
        if (fm.horizontalAdvance(shown) <= box.width() - 2) p.drawText(box, Qt::AlignCenter, shown);
    }
    // The conditions go on top: a line down through both traces and the name in a tag. Tags
    // that would overlap (the bus check's short pulse) share one: "S P".
    struct Tag {
        double x;
        QString text;
        QColor fill;
    };
    // Tags are collected before any is drawn, as a later condition can still lengthen the last
    // one.
    std::vector<Tag> tags;
    for (const auto& placed : events) {
        const wire::WireEvent& e = placed.event;
        if (!IsPoint(e.kind)) continue;
        p.setPen(QPen(Fill(e.kind), 1, Qt::DashLine));
        p.drawLine(QPointF(placed.x0, top + h), QPointF(placed.x0, rows.sclTop + rows.traceHeight));
        const QString label = QString::fromStdString(e.Label());
        if (!tags.empty()) {
            Tag& last = tags.back();
            // Tags are centred on their line and 8 wider than their text. With letters 8 wide, an
            // S at 100 reaches to 108; a P at 110 would start at 102, so the tag becomes "S P",
            // still centred on 100. Each condition keeps its own dashed line.
            const double lastRight = last.x + (fm.horizontalAdvance(last.text) + 8) / 2.0;
            if (placed.x0 - (fm.horizontalAdvance(label) + 8) / 2.0 < lastRight) {
                last.text += " " + label;
                continue;
            }
        }
        tags.push_back({placed.x0, label, Fill(e.kind)});
    }
    for (const Tag& tag : tags) {
        const int w = fm.horizontalAdvance(tag.text) + 8;
        // A tag at either edge stays whole inside the view.
        const double left = std::clamp(tag.x - w / 2.0, 0.0, std::max(0.0, model_.Width() - w));
        const QRectF box(left, top, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(tag.fill);
        p.drawRoundedRect(box, 4, 4);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, tag.text);
    }
}

void WireCanvas::PaintViolations(QPainter& p, const Rows& rows) const {
    const QFontMetrics fm = fontMetrics();
    const auto violations = model_.VisibleViolations();
    for (const auto& v : violations) {
        // The same least width that LabelViolations assumes, so labels are centred over the marks
        // as drawn.
        const double w = std::max(2.0, v.x1 - v.x0);
        QColor band = kViolation;
        // Mostly transparent, so that the base colour shows through; where bands overlap the red
        // deepens.
        band.setAlpha(40);
        p.fillRect(
            QRectF(v.x0, rows.sdaTop - 2, w, rows.sclTop + rows.traceHeight - rows.sdaTop + 4),
            band);
        p.setPen(QPen(kViolation, 1));
        p.drawLine(QPointF(v.x0, rows.violationsTop + rows.violationsHeight),
                   QPointF(v.x0 + w, rows.violationsTop + rows.violationsHeight));
    }
    // Marks too close to name each share one label that counts them ("7 x tLOW").
    const auto width = [&fm](const std::string& text) {
        return static_cast<double>(fm.horizontalAdvance(QString::fromStdString(text)));
    };
    double labelsEnd = -1e9;
    for (const wire::ViolationLabel& label : wire::LabelViolations(violations, width)) {
        // A label at either edge is moved inside the view, unless that runs into the last one.
        const double left =
            std::clamp(label.left, 0.0, std::max(0.0, model_.Width() - label.width - 4));
        // Moving a label in from the right edge can push it back over the last one: in a view 800
        // wide, a label of 60 at 770 moves to 736 and is skipped if the last ended at 740. A label
        // wider than the view is skipped too. The bands stay in both cases.
        if (left < labelsEnd || left + label.width > model_.Width()) continue;
        // Uses the red pen set in the loop above; without violations there are no labels either.
        p.drawText(QRectF(left, rows.violationsTop, label.width + 4, rows.violationsHeight),
                   Qt::AlignCenter, QString::fromStdString(label.text));
        labelsEnd = left + label.width + 4;
    }
}

void WireCanvas::PaintAxis(QPainter& p, const Rows& rows) const {
    const QColor grid = palette().color(QPalette::Mid);
    p.setPen(QPen(grid, 1));
    p.drawLine(QPointF(0, rows.axisTop), QPointF(model_.Width(), rows.axisTop));
    const QFontMetrics fm = fontMetrics();
    // The spacing is a lower bound in pixels; the model rounds the step up to a round time.
    for (const auto& tick : model_.Ticks(kMinTickSpacing)) {
        p.setPen(QPen(grid, 1));
        p.drawLine(QPointF(tick.x, rows.axisTop), QPointF(tick.x, rows.axisTop + 5));
        QColor faint = grid;
        faint.setAlpha(60);
        p.setPen(QPen(faint, 1, Qt::DotLine));
        p.drawLine(QPointF(tick.x, rows.sdaTop - 4), QPointF(tick.x, rows.axisTop));
        p.setPen(palette().color(QPalette::Text));
        const QString label = QString::fromStdString(tick.label);
        const int w = fm.horizontalAdvance(label);
        // A label that would be cut at either edge is left out; its tick stays.
        const double left = tick.x - w / 2.0;
        if (left < 0 || left + w > model_.Width()) continue;
        // Drawing at a point places the baseline there, so the ascent is added to put the top of
        // the text 6 pixels below the axis, clear of the 5 pixel tick.
        p.drawText(QPointF(left, rows.axisTop + 6 + fm.ascent()), label);
    }
}

} // namespace kestrin::wire
