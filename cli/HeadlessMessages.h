#pragma once
// A terminal has no dialogs: every question is answered No and every file dialog is cancelled;
// what a message does is up to the command.

#include "platform/MessageService.h"

#include <optional>
#include <string>

namespace kestrin::cli {

class HeadlessMessages : public platform::MessageService {
  public:
    bool Confirm(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> GetOpenFileName(const platform::FileDialogOptions&) override {
        return std::nullopt;
    }
    std::optional<std::string> GetSaveFileName(const platform::FileDialogOptions&) override {
        return std::nullopt;
    }
};

} // namespace kestrin::cli
