#pragma once
// The one place where an error that ended a handler is shown; the program then goes on.

#include "platform/MessageService.h"

#include <exception>
#include <string>
#include <utility>

namespace kestrin::platform {

/// The text a message box shows for an error: the exception's own text, or a plain note for
/// anything that carries none.
std::string ErrorText(const std::exception_ptr& error);

class TopLevelErrorHandler {
  public:
    explicit TopLevelErrorHandler(MessageService& messages) : messages_(&messages) {}

    void SetMessageService(MessageService& messages) { messages_ = &messages; }

    /// Shows the error in a message box whose caption is the application title. Never throws:
    /// a failure while reporting is written to stderr instead.
    void Report(const std::exception_ptr& error) noexcept;

    /// Runs a handler; whatever it raises is reported here and goes no further. Returns false
    /// when the handler ended with an error.
    template <class Handler> bool Run(Handler&& handler) noexcept {
        try {
            std::forward<Handler>(handler)();
            return true;
        } catch (...) {
            Report(std::current_exception());
            return false;
        }
    }

  private:
    MessageService* messages_;
};

} // namespace kestrin::platform
