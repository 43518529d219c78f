#pragma once
// Keeps what a one-line edit holds to what one value of the settings file gives back whole.

#include <QValidator>

namespace kestrin::profiles {

/// The settings file gives back at most this many bytes (UTF-8) of a value.
inline constexpr qsizetype kMaxSettingsValueBytes = 255;

/// Drops carriage returns and line feeds as they arrive, since a line break would start a key
/// or section of its own, and refuses text beyond kMaxSettingsValueBytes, which the next start
/// would read back cut.
class SettingsValueValidator final : public QValidator {
    Q_OBJECT

  public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
};

} // namespace kestrin::profiles
