/*
 * Builds a Qt message box or file dialog for each request, runs it modally and turns the result
 * into plain C++ types. The three message calls share one pattern: build the box, make it
 * application-modal, widen it for its caption, then block in exec. Both file calls go through
 * RunFileDialog, which translates the filter, presets a name and remembers the accepted path for
 * the next dialog of the same purpose.
 */
#include "desktop/WidgetMessageService.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStringList>

namespace kestrin::platform {

QString ToQtFileFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList entries;
    // Parts come in pairs, name then patterns; a last name without patterns is dropped.
    // "Image|*.bin;*.hex" becomes "Image (*.bin *.hex)", as Qt separates patterns by spaces.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        if (patterns.trimmed() == "*.*") patterns = "*";
        entries << parts[i] + " (" + patterns + ")";
    }
    return entries.join(";;");
}

bool FilterNamesShowPatterns(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    if (parts.size() < 2) return false;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // The name must hold the whole pattern text in brackets: "All files [*.*]|*.*" passes. A
        // single plain "All files" fails the whole filter, because Qt hides the patterns for all
        // entries or for none.
        if (!parts[i].contains("[" + parts[i + 1] + "]")) return false;
    }
    return true;
}

void WidgetMessageService::ShowMessage(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok, parent_);
    box.setWindowModality(Qt::ApplicationModal);
    MakeRoomForTheCaption(box);
    box.exec();
}

bool WidgetMessageService::Confirm(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, parent_);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Yes);
    MakeRoomForTheCaption(box);
    // Any result other than Yes counts as a refusal.
    return box.exec() == QMessageBox::Yes;
}

Answer WidgetMessageService::AskYesNoCancel(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Yes);
    // Esc and the title bar's close button then answer Cancel, so that dismissing the box is not
    // taken for a No.
    box.setEscapeButton(QMessageBox::Cancel);
    MakeRoomForTheCaption(box);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

int CaptionRoom(const QString& caption) {
    // Title bars are mostly set in the application's font, in bold.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(caption) + kTitleBarAllowance;
}

void MakeRoomForTheCaption(QMessageBox& box) {
    // A box sizes itself to its text; with a text as short as "Syntaxerror" the window
    // manager cuts the caption to a few letters. A spacer across the box's grid holds it open.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    // Goes into a new last row across all columns. Its height is 0, so it sets a minimum width and
    // adds no visible content; the grid takes ownership of it.
    grid->addItem(new QSpacerItem(CaptionRoom(box.windowTitle()), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

std::optional<std::string> WidgetMessageService::GetOpenFileName(const FileDialogOptions& options) {
    return RunFileDialog(options, false);
}

std::optional<std::string> WidgetMessageService::GetSaveFileName(const FileDialogOptions& options) {
    return RunFileDialog(options, true);
}

std::optional<std::string> WidgetMessageService::RunFileDialog(const FileDialogOptions& options,
                                                               bool save) {
    QFileDialog dialog(parent_);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!options.title.empty()) dialog.setWindowTitle(QString::fromStdString(options.title));
    dialog.setNameFilter(ToQtFileFilter(options.filter));
    dialog.setOption(QFileDialog::HideNameFilterDetails, FilterNamesShowPatterns(options.filter));
    dialog.setDefaultSuffix(QString::fromStdString(options.defaultExtension));
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile); // asks before an existing file is replaced
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // The first use of a key adds an empty path, which presets nothing. A std::map reference stays
    // valid when other entries are added, so it can be held while exec runs its event loop.
    QString& last = lastPaths_[options.purpose.empty() ? options.title : options.purpose];
    const QString preset =
        options.fileName.empty() ? last : QString::fromStdString(options.fileName);
    if (!preset.isEmpty()) dialog.selectFile(preset);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // Reached only after an accepted choice, so a cancelled dialog keeps the earlier path.
    last = dialog.selectedFiles().front();
    return last.toStdString();
}

} // namespace kestrin::platform
