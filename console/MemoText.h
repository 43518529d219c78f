#pragma once
// A memo's text as lines, the way the console counts them, and file bytes as memo text.

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace kestrin::console {

/// The memo's lines: the text split at line breaks, where an empty last line after a final
/// line break does not count ("a\n" is one line, "" none).
QStringList MemoLines(const QString& text);

/// Memo text holding exactly these lines, each followed by a line break, so that the caret
/// waits on a fresh line below them.
QString MemoTextFromLines(const QStringList& lines);

/// The index of the line that holds character position `position` of the text.
int LineOfPosition(const QString& text, int position);

/// The lines a run covers: from the line of the selection start to the line of the position
/// selection start + length (a selection that ends at the very start of a line includes that
/// line). `first` > `last` when there is nothing to run.
struct LineRange {
    int first = 0;
    int last = -1;
    bool operator==(const LineRange&) const = default;
};
LineRange SelectedLineRange(const QString& text, int selectionStart, int selectionLength);
/// Every line of the memo.
LineRange AllLinesRange(const QString& text);

/// How a file's lines were decoded, so that saving them writes the same bytes back.
enum class TextEncoding { Utf8, Latin1 };

/// File lines as text: UTF-8 when every line is valid UTF-8, Latin-1 otherwise (which maps
/// each byte to one character, so nothing is lost).
QStringList DecodeFileLines(const std::vector<std::string>& lines, TextEncoding* used = nullptr);
std::vector<std::string> EncodeFileLines(const QStringList& lines, TextEncoding encoding);

} // namespace kestrin::console
