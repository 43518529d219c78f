#pragma once
// Message boxes and file dialogs on Qt widgets: the service the windows use in the program.

#include "platform/MessageService.h"

#include <QString>

#include <map>

class QMessageBox;
class QWidget;

namespace kestrin::platform {

/// Turns "I2C files [*.iic]|*.iic|All files [*.*]|*.*" into Qt's "name (patterns);;..." form.
/// "*.*" becomes "*", since on this system a name need not have a dot.
QString ToQtFileFilter(const std::string& filter);

/// True when every name of the filter already shows its patterns ("I2C files [*.iic]"): the
/// dialog then hides the patterns Qt's form adds, so that no name reads them twice.
bool FilterNamesShowPatterns(const std::string& filter);

/// Room beside a caption for what a window manager puts into a title bar: the icon and the
/// close, maximise and minimise buttons.
inline constexpr int kTitleBarAllowance = 120;

/// The width a box needs for its whole caption in the title bar.
int CaptionRoom(const QString& caption);

/// Widens a message box, which sizes itself to its text, so that its caption shows whole.
void MakeRoomForTheCaption(QMessageBox& box);

class WidgetMessageService final : public MessageService {
  public:
    /// `parent` is the window the boxes are modal to; null makes them application-modal.
    explicit WidgetMessageService(QWidget* parent = nullptr) : parent_(parent) {}

    void SetParent(QWidget* parent) { parent_ = parent; }

    void ShowMessage(const std::string& text, const std::string& caption) override;
    bool Confirm(const std::string& text, const std::string& caption) override;
    Answer AskYesNoCancel(const std::string& text, const std::string& caption) override;
    std::optional<std::string> GetOpenFileName(const FileDialogOptions& options) override;
    std::optional<std::string> GetSaveFileName(const FileDialogOptions& options) override;

  private:
    std::optional<std::string> RunFileDialog(const FileDialogOptions& options, bool save);

    QWidget* parent_;
    /// What each dialog (by its purpose) chose last, offered when no name is preset.
    std::map<std::string, QString> lastPaths_;
};

} // namespace kestrin::platform
