/*
 * Turns key presses and focus changes into signals that the window acts on, and leaves other input
 * to Qt's own handlers. The status label works separately: it stores its lines as parts and
 * derives the visible text from them. SetFullText feeds SetLines, which stores the parts, sets the
 * tool tip and calls Elide. A resize calls Elide again, so a label that grows wider gets back what
 * an earlier fit had cut.
 */
#include "console/ConsoleWidgets.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::console {

namespace {

bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

CommandMemo::CommandMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true); // Tab moves on to the next control, as in every dialog
}

// Enter is accepted here and does not travel on to the window, whose own key handler also starts
// Send for an Enter that no control took.
void CommandMemo::keyPressEvent(QKeyEvent* event) {
    if (IsEnter(event)) {
        if (event->modifiers() & Qt::ControlModifier) {
            // The inserted break replaces selected text, if there is any. Inserting through a
            // cursor does not scroll the memo, hence the call after it.
            textCursor().insertText("\n");
            ensureCursorVisible();
        } else {
            emit enterPressed();
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->ignore(); // the window's cancel key
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

EntryBox::EntryBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // No completion: what the user typed is what the box holds ("lpt1" stays "lpt1").
    setCompleter(nullptr);
}

void EntryBox::keyPressEvent(QKeyEvent* event) {
    if (IsEnter(event) && !(event->modifiers() & Qt::ControlModifier)) {
        emit enterPressed();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

// One entry can report twice: when the handler of enterPressed() moves the focus on, left()
// follows. The receiver has to tell the two apart.
void EntryBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // A menu, the box's own list or another window taking the focus does not end the entry.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        emit left();
}

SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    // The order of the pairs is the order in the layout, so the up arrow stands on top. With
    // auto-repeat, a button held down emits clicked again and again, and each one steps once more.
    for (auto [button, arrow] : {std::pair{up_, Qt::UpArrow}, std::pair{down_, Qt::DownArrow}}) {
        button->setArrowType(arrow);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setAutoRepeat(true);
        layout->addWidget(button);
    }
    connect(up_, &QToolButton::clicked, this, &SpinButton::upClicked);
    connect(down_, &QToolButton::clicked, this, &SpinButton::downClicked);
}

void SpinButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) {
        emit upClicked();
    } else if (event->key() == Qt::Key_Down) {
        emit downClicked();
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void SpinButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void SpinButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// The frame is the only sign of focus, as the arrows never take it themselves. Both focus handlers
// therefore ask for a repaint, or the frame would appear late or stay behind.
void SpinButton::paintEvent(QPaintEvent*) {
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

StatusLine::StatusLine(const QString& text, QWidget* parent) : QLabel(parent) {
    SetFullText(text);
}

void StatusLine::SetFullText(const QString& text) {
    std::vector<Line> lines;
    // Empty pieces are kept: "a\n\nb" gives three lines, and an empty text gives one empty line.
    for (const QString& line : text.split('\n'))
        lines.push_back({platform::StatusPart{line.toStdString()}});
    SetLines(std::move(lines));
}

// The parts must be stored before Elide runs, because it reads them from lines_ and not from an
// argument.
void StatusLine::SetLines(std::vector<Line> lines) {
    lines_ = std::move(lines);
    QStringList texts;
    for (const Line& line : lines_)
        texts << QString::fromStdString(platform::JoinParts(line));
    full_ = texts.join('\n');
    setToolTip(full_);
    Elide();
}

// With QLabel's own minimum width, the text now shown could keep a layout from narrowing the
// label, and Elide would not get the smaller width to fit to.
QSize StatusLine::minimumSizeHint() const {
    // Any width will do; the text is cut to fit.
    return {0, QLabel::minimumSizeHint().height()};
}

void StatusLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void StatusLine::Elide() {
    // Margins wider than the label would make the width negative, so it stops at 0.
    const int width = std::max(0, contentsRect().width());
    const QFontMetrics metrics = fontMetrics();
    const auto measure = [&metrics](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text));
    };
    QStringList texts;
    for (const Line& line : lines_) {
        const auto elide = [&metrics](const std::string& text, int room) {
            return metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, room)
                .toStdString();
        };
        const QString fitted =
            QString::fromStdString(platform::FitParts(line, width, measure, elide));
        // Text that already fits passes through unchanged; this cut catches a line that is still
        // too wide after its parts were fitted.
        texts << metrics.elidedText(fitted, Qt::ElideRight, width);
    }
    setText(texts.join('\n'));
}

} // namespace kestrin::console
