#include "dump/ByteProgressDialog.h"

#include "desktop/WidgetMessageService.h"
#include "dump/DumpTexts.h"

#include <QPushButton>

namespace kestrin::dump {

ByteProgressDialog::ByteProgressDialog(QWidget* parent, const QString& verb, std::int32_t total,
                                       platform::TickCounter& ticks)
    : dialog_(QString(), QString(), 0, total, parent), verb_(verb), total_(total), ticks_(ticks),
      rate_(total, ticks.NowMs()) {
    dialog_.setWindowTitle(QString::fromLatin1(kDumpCaption).trimmed());
    // Sized to its label alone, the dialog would show a few letters of its caption.
    dialog_.setMinimumWidth(platform::CaptionRoom(dialog_.windowTitle()));
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setMinimumDuration(0);
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    // A dialog's buttons press on Enter. Someone who typed a value and hit Enter a moment
    // late would cancel a long job half-way, so only Esc or a click cancels this one.
    auto* cancel = new QPushButton(QObject::tr("Cancel"));
    cancel->setAutoDefault(false);
    cancel->setDefault(false);
    dialog_.setCancelButton(cancel);
    dialog_.setLabelText(LabelText());
    dialog_.setValue(0);
}

bool ByteProgressDialog::Step(std::int32_t done) {
    const std::uint32_t now = ticks_.NowMs();
    rate_.Update(done, now);
    // Laying the label out again and serving the events for every byte cost more than the
    // bytes themselves on a fast bus; a person reads no more than a few updates a second.
    // The last byte is always shown, and a Cancel waits at most one interval.
    if (shownOnce_ && done < total_ && now - shownMs_ < kShowEveryMs) return !dialog_.wasCanceled();
    shownOnce_ = true;
    shownMs_ = now;
    dialog_.setLabelText(LabelText());
    dialog_.setValue(done);
    return !dialog_.wasCanceled();
}

QString ByteProgressDialog::LabelText() const {
    QString text = QStringLiteral("%1 byte %2 of %3").arg(verb_).arg(rate_.Done()).arg(total_);
    // The speed goes below once it says something; the first bytes alone do not.
    const std::string rate = eeprom::RateText(rate_);
    if (!rate.empty()) text += QLatin1Char('\n') + QString::fromStdString(rate);
    return text;
}

} // namespace kestrin::dump
