/*
 * Pushes a wait cursor on Qt's override stack and pops it on destruction, so nested ones unwind in
 * order.
 */
#include "desktop/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace kestrin::platform {

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace kestrin::platform
