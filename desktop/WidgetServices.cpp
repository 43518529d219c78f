/*
 * Sounds the desktop's beep and reads or writes a QLabel's text. The label is held by a QPointer,
 * so once it is deleted a read gives an empty string.
 */
#include "desktop/WidgetServices.h"

#include <QApplication>
#include <QLabel>

namespace kestrin::platform {

void SystemBeeper::Sound() {
    QApplication::beep();
}

LabelStatusLabel::LabelStatusLabel(QLabel* label) : label_(label) {}

std::string LabelStatusLabel::Caption() const {
    return label_ ? label_->text().toStdString() : std::string();
}

void LabelStatusLabel::SetCaption(const std::string& text) {
    if (label_) label_->setText(QString::fromStdString(text));
}

} // namespace kestrin::platform
