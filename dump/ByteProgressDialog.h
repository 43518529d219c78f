#pragma once
// The progress dialog of a long EEPROM job in the dump window: bytes done of the total, the
// speed and the time left, and a Cancel that only Esc or a click presses.

#include "eeprom/TransferRate.h"
#include "platform/Services.h"

#include <QProgressDialog>
#include <QString>

#include <cstdint>

namespace kestrin::dump {

class ByteProgressDialog {
  public:
    /// `verb` leads the label ("Writing byte 12 of 256"); `ticks` times the job. The dialog is
    /// application-modal, so nothing else can start a transfer while it runs.
    ByteProgressDialog(QWidget* parent, const QString& verb, std::int32_t total,
                       platform::TickCounter& ticks);

    /// How often a running job shows its progress, in ticks of its clock.
    static constexpr std::uint32_t kShowEveryMs = 50;

    /// After each step: `done` bytes are finished. False once the user has cancelled. The
    /// label and the bar follow at most every kShowEveryMs, and at the last byte.
    bool Step(std::int32_t done);

    /// "Writing byte 12 of 256", and below it the speed and the time left once known.
    QString LabelText() const;
    const eeprom::TransferRate& Rate() const { return rate_; }
    QProgressDialog& Dialog() { return dialog_; }

  private:
    QProgressDialog dialog_;
    QString verb_;
    std::int32_t total_;
    platform::TickCounter& ticks_;
    eeprom::TransferRate rate_;
    bool shownOnce_ = false;
    std::uint32_t shownMs_ = 0;
};

} // namespace kestrin::dump
