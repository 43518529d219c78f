/*
 * Strips line breaks from an edit's text and limits the length of what remains.
 */
#include "profiles/SettingsValueValidator.h"

namespace kestrin::profiles {

QValidator::State SettingsValueValidator::validate(QString& input, int& pos) const {
    QString kept;
    kept.reserve(input.size());
    int keptPos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input[i];
        if (c == u'\r' || c == u'\n') {
            if (i < pos) --keptPos;
            continue;
        }
        kept += c;
    }
    // Counts bytes, not characters: 128 two-byte letters make 256 and are refused, with input and
    // pos untouched.
    if (kept.toUtf8().size() > kMaxSettingsValueBytes) return Invalid;
    input = kept;
    pos = keptPos;
    return Acceptable;
}

} // namespace kestrin::profiles
