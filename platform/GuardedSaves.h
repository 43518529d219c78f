#pragma once
// A message service whose save dialogs refuse the files in use, so that every window's Save
// keeps its hands off the bench file and the chip images without a check of its own.

#include "platform/MessageService.h"
#include "platform/SameFile.h"

#include <vector>

namespace kestrin::platform {

/// Passes everything to `target`; a save dialog's answer that names a file of `inUse` is
/// refused with an "Error" box (FileInUseRefusal) and comes back as a cancel, before the
/// window has written anything.
class GuardedSaves final : public MessageService {
  public:
    GuardedSaves(MessageService& target, std::vector<FileInUse> inUse)
        : target_(target), inUse_(std::move(inUse)) {}

    void ShowMessage(const std::string& text, const std::string& caption) override {
        target_.ShowMessage(text, caption);
    }
    bool Confirm(const std::string& text, const std::string& caption) override {
        return target_.Confirm(text, caption);
    }
    Answer AskYesNoCancel(const std::string& text, const std::string& caption) override {
        return target_.AskYesNoCancel(text, caption);
    }
    std::optional<std::string> GetOpenFileName(const FileDialogOptions& options) override {
        return target_.GetOpenFileName(options);
    }
    std::optional<std::string> GetSaveFileName(const FileDialogOptions& options) override {
        std::optional<std::string> chosen = target_.GetSaveFileName(options);
        if (!chosen) return chosen;
        if (const FileInUse* used = FindFileInUse(*chosen, inUse_)) {
            target_.ShowMessage(FileInUseRefusal(*chosen, *used), "Error");
            return std::nullopt;
        }
        return chosen;
    }

  private:
    MessageService& target_;
    std::vector<FileInUse> inUse_;
};

} // namespace kestrin::platform
