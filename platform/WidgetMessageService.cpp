/*
 * Shows messages, yes/no questions and file choices as application-modal Qt dialogs, each run with
 * exec() so that the caller waits for the answer. Open and save requests share RunFileDialog, and
 * lastPath_ carries the latest accepted path from one request to the next, whichever kind it was.
 */
#include "platform/WidgetMessageService.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace kestrin::platform {

QString ToQtFileFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList entries;
    // Only full pairs count: a last label without patterns is dropped, and an empty filter gives
    // no entry.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // As a wildcard, *.* matches only names with a dot; * takes in the others too.
        if (patterns.trimmed() == "*.*") patterns = "*";
        entries << parts[i] + " (" + patterns + ")";
    }
    return entries.join(";;");
}

void WidgetMessageService::ShowMessage(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok, parent_);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool WidgetMessageService::Confirm(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, parent_);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Yes);
    // Any way out of the box other than Yes counts as a refusal.
    return box.exec() == QMessageBox::Yes;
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
    dialog.setDefaultSuffix(QString::fromStdString(options.defaultExtension));
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile); // asks before an existing file is replaced
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // A name given by the caller wins over the remembered path.
    const QString preset =
        options.fileName.empty() ? lastPath_ : QString::fromStdString(options.fileName);
    if (!preset.isEmpty()) dialog.selectFile(preset);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // Reached only on acceptance, so a cancelled dialog leaves the remembered path as it was.
    lastPath_ = dialog.selectedFiles().front();
    return lastPath_.toStdString();
}

} // namespace kestrin::platform
