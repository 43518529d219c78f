#include "desktop/CloseKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QShortcut>
#include <QWidget>

namespace kestrin::platform {

namespace {

/// Sees the key presses that reach the window itself: those its controls left unused.
class EscCloses final : public QObject {
  public:
    explicit EscCloses(QWidget& window) : QObject(&window), window_(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            window_.close();
            return true;
        }
        return false;
    }

  private:
    QWidget& window_;
};

} // namespace

void CloseWithEscAndCtrlW(QWidget& window) {
    window.installEventFilter(new EscCloses(window));
    // Ctrl+W on every desktop, also where the platform's own Close key is another (Ctrl+F4).
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    if (!keys.contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
        keys << QKeySequence(Qt::CTRL | Qt::Key_W);
    auto* close = new QShortcut(&window);
    close->setKeys(keys);
    QObject::connect(close, &QShortcut::activated, &window, &QWidget::close);
}

} // namespace kestrin::platform
