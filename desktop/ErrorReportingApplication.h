#pragma once
// The application object whose event dispatch is the program's top-level error handler.

#include "desktop/TopLevelErrorHandler.h"

#include <QApplication>

namespace kestrin::platform {

class ErrorReportingApplication final : public QApplication {
  public:
    ErrorReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    /// Until one is set, errors are only written to stderr.
    void SetErrorHandler(TopLevelErrorHandler* handler) { handler_ = handler; }

    /// Delivers the event; an error that a handler raised is shown and the program goes on.
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    TopLevelErrorHandler* handler_ = nullptr;
};

} // namespace kestrin::platform
