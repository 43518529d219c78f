/*
 * Strips line breaks from an edit's text and accepts whatever remains.
 */
#include "profiles/SingleLineValidator.h"

namespace kestrin::profiles {

QValidator::State SingleLineValidator::validate(QString& input, int& pos) const {
    QString kept;
    kept.reserve(input.size());
    int keptPos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input[i];
        if (c == u'\r' || c == u'\n') {
            // Only breaks before the cursor move it: in a, break, b, position 2 becomes 1.
            if (i < pos) --keptPos;
            continue;
        }
        kept += c;
    }
    input = kept;
    pos = keptPos;
    return Acceptable;
}

} // namespace kestrin::profiles
