#include "console/HexAtCaret.h"

#include "platform/Conversion.h"

#include <algorithm>

namespace kestrin::console {

namespace {

constexpr int kMaxSteps = 4;

bool IsHexAt(const QString& text, int index) {
    if (index < 0 || index >= text.size()) return false; // past the end is no digit
    return platform::HexDigitValue(text[index].toLatin1()) >= 0;
}

} // namespace

TextSelection SelectHexAtCaret(const QString& text, int caret) {
    const int origin = std::clamp(caret, 0, static_cast<int>(text.size()));
    int start = origin;
    int length = 0;

    // Walk left, one character selected at a time; at the start of the text it stays there.
    int steps = 0;
    do {
        if (start > 0) --start;
        length = 1;
        ++steps;
    } while (IsHexAt(text, start) && steps < kMaxSteps && start != 0);

    if (start != 0) {
        ++start;
        length = 0;
    } else if (!IsHexAt(text, 0)) {
        // The walk also stops at the text's first character; when that is no digit, the
        // token can only begin behind it, or at the caret when the caret stands before it.
        start = std::min(origin, 1);
        length = 0;
    }

    // Walk right, one more character each step.
    steps = 0;
    do {
        ++length;
        ++steps;
    } while (IsHexAt(text, start + length - 1) && steps < kMaxSteps);
    // The last character walked over is dropped when it is no digit, also when the walk used
    // all its steps: "123 " would not convert, and the spin would raise an error on plain text.
    if (length > 0 && !IsHexAt(text, start + length - 1)) --length;

    length = std::clamp(length, 0, static_cast<int>(text.size()) - start);
    return {start, length};
}

bool StepWouldGlue(const QString& text, const TextSelection& found) {
    if (found.length != 0) return false;
    const auto word = [&](int index) {
        return index >= 0 && index < text.size() && text[index].isLetterOrNumber();
    };
    return word(found.start - 1) || word(found.start);
}

QString StepHexByte(const QString& selected, int delta) {
    const std::int32_t value = platform::HexTextToInt(selected.toStdString());
    // The byte wraps on purpose: FF + 1 is 00, 00 - 1 is FF.
    const auto stepped = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) +
                                                   static_cast<std::uint32_t>(delta));
    return QString::fromStdString(platform::IntToHex(stepped, 2));
}

} // namespace kestrin::console
