#pragma once
// The few controls of the console that behave unlike Qt's stock ones: the command memo's
// Enter key, the port and brake boxes' entry end, the up/down spin button.

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

#include "platform/StatusParts.h"

#include <optional>
#include <vector>

class QToolButton;

namespace kestrin::console {

/// A memo in which Enter sends (it is reported, not inserted) and Ctrl+Enter breaks the line.
class CommandMemo final : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit CommandMemo(QWidget* parent = nullptr);

  signals:
    void enterPressed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// An editable combo box that reports when an entry ends: Enter, or the focus moving to
/// another control of the window (not to a menu, a popup or another window).
class EntryBox final : public QComboBox {
    Q_OBJECT

  public:
    explicit EntryBox(QWidget* parent = nullptr);

    /// The text whose entry was last refused, until an entry is taken again; leaving the box
    /// with that same text says nothing more.
    const std::optional<QString>& RefusedText() const { return refused_; }
    void SetRefusedText(std::optional<QString> text) { refused_ = std::move(text); }
    bool HoldsRefusedText() const { return refused_ && *refused_ == currentText(); }

  signals:
    void enterPressed();
    void left();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    std::optional<QString> refused_;
};

/// Two stacked arrows; in the tab order, but a click leaves the focus where it is, so the
/// command memo keeps its caret. Up and Down keys work it when it has the focus.
class SpinButton final : public QWidget {
    Q_OBJECT

  public:
    explicit SpinButton(QWidget* parent = nullptr);

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

  signals:
    void upClicked();
    void downClicked();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QToolButton* up_;
    QToolButton* down_;
};

/// A label of one or more lines that shows as much of each line as fits, with the whole text
/// as its tool tip. A line made of parts loses the parts that are no key fact first ("…" where
/// they stood), so a line held low or a clock-stretching device is still named; what still
/// does not fit is cut at its end, "…" again.
class StatusLine final : public QLabel {
    Q_OBJECT

  public:
    using Line = std::vector<platform::StatusPart>;

    explicit StatusLine(const QString& text, QWidget* parent = nullptr);

    const QString& FullText() const { return full_; }
    /// Lines broken at "\n", each one part that is no key fact.
    void SetFullText(const QString& text);
    void SetLines(std::vector<Line> lines);

    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Elide();
    QString full_;
    std::vector<Line> lines_;
};

} // namespace kestrin::console
