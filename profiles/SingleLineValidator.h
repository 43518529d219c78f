#pragma once
// Keeps the text of a one-line edit on one line, whatever is pasted into it.

#include <QValidator>

namespace kestrin::profiles {

/// Drops carriage returns and line feeds as they arrive. The edits it serves are stored as
/// one settings-file line each, where a line break would start a key or section of its own.
class SingleLineValidator final : public QValidator {
    Q_OBJECT

  public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
};

} // namespace kestrin::profiles
