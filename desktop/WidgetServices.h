#pragma once
// The driver's services that need widgets: the beep and the status label.

#include "platform/Services.h"

#include <QPointer>

class QLabel;

namespace kestrin::platform {

/// The system beep, counted.
class SystemBeeper final : public Beeper {
  protected:
    void Sound() override;
};

/// The bus state shown in a label; a label that is gone takes no more text.
class LabelStatusLabel final : public StatusLabel {
  public:
    explicit LabelStatusLabel(QLabel* label);
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;

  private:
    QPointer<QLabel> label_;
};

} // namespace kestrin::platform
