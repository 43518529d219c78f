/*
 * Turns a caught exception into text and shows it through the message service, with stderr as the
 * fallback.
 */
#include "desktop/TopLevelErrorHandler.h"

#include <QCoreApplication>

#include <cstdio>
#include <stdexcept>

namespace kestrin::platform {

std::string ErrorText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "An unexpected error ended the command.";
}

void TopLevelErrorHandler::Report(const std::exception_ptr& error) noexcept {
    // Taken before the try, so that the fallback still has the text when the message box itself
    // throws.
    const std::string text = ErrorText(error);
    try {
        messages_->ShowMessage(text, QCoreApplication::applicationName().toStdString());
    } catch (...) {
        std::fprintf(stderr, "Error: %s\n", text.c_str());
    }
}

} // namespace kestrin::platform
