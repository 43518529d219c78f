#pragma once
// Application-modal message boxes and file dialogs, behind one service that tests replace.

#include <optional>
#include <string>

namespace kestrin::platform {

struct FileDialogOptions {
    std::string filter;           ///< "I2C files [*.iic]|*.iic|All files [*.*]|*.*" form
    std::string defaultExtension; ///< added to a chosen name that has none, without the dot
    std::string fileName;         ///< preset name; empty keeps what this dialog showed last
    std::string title = {};       ///< the dialog's caption; empty leaves the platform's own
    /// Which dialog this is ("Save receive file"): each keeps its own last folder and name, so
    /// that one dialog never offers the file another one wrote. Empty: the title tells.
    std::string purpose = {};
};

/// The answer to a question that may also be taken back.
enum class Answer { Yes, No, Cancel };

class MessageService {
  public:
    virtual ~MessageService() = default;

    /// An error or notice with an OK button and no icon.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    /// Yes and No; true for Yes.
    virtual bool Confirm(const std::string& text, const std::string& caption) = 0;
    /// Yes, No and Cancel (Esc and the close box answer Cancel). A service that has no such
    /// box asks Yes or No instead, and never answers Cancel.
    virtual Answer AskYesNoCancel(const std::string& text, const std::string& caption) {
        return Confirm(text, caption) ? Answer::Yes : Answer::No;
    }
    /// The chosen path, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> GetOpenFileName(const FileDialogOptions& options) = 0;
    virtual std::optional<std::string> GetSaveFileName(const FileDialogOptions& options) = 0;
};

} // namespace kestrin::platform
