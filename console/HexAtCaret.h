#pragma once
// The spin buttons' arithmetic: find the hex byte at the caret and count it up or down.

#include <QString>

namespace kestrin::console {

struct TextSelection {
    int start = 0;
    int length = 0;
    bool operator==(const TextSelection&) const = default;
};

/// The hex digits at the caret, found by walking at most four characters left and right: a
/// token of one or two digits beside the caret (left of it when the caret stands right behind
/// it) is selected whole; with no hex digit at the caret the selection is empty.
TextSelection SelectHexAtCaret(const QString& text, int caret);

/// True when nothing was found and a byte put in at `found.start` would touch a letter or a
/// digit ("s|" or "|x"): "s01" or "01x" would read as another command, so the spin leaves the
/// text alone there. Between blanks, on an empty line and beside other signs the designed "01"
/// (Down: "FF") still goes in.
bool StepWouldGlue(const QString& text, const TextSelection& found);

/// The selected text read as hex ("$0" in front, so empty is 0), plus `delta`, modulo 256, as
/// two upper-case digits. Raises platform::ConversionError for a text that is no hex number.
QString StepHexByte(const QString& selected, int delta);

} // namespace kestrin::console
