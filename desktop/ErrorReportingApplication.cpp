/*
 * Passes every event on to Qt and catches whatever its handler throws, so that the error reaches
 * the error handler, or stderr while none is set, and does not unwind through the event loop.
 */
#include "desktop/ErrorReportingApplication.h"

#include <cstdio>

namespace kestrin::platform {

bool ErrorReportingApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (handler_) {
            handler_->Report(std::current_exception());
        } else {
            std::fprintf(stderr, "Error: %s\n", ErrorText(std::current_exception()).c_str());
        }
        return false;
    }
}

} // namespace kestrin::platform
