/*
 * Converts between memo text, lists of lines and the bytes of file lines. DecodeFileLines followed
 * by MemoTextFromLines turns file lines into memo text; MemoLines followed by EncodeFileLines
 * leads back, given the encoding that decoding reported. The range functions count lines from 0 by
 * their '\n' characters and keep no state.
 */
#include "console/MemoText.h"

#include <QStringDecoder>

#include <algorithm>

namespace kestrin::console {

QStringList MemoLines(const QString& text) {
    if (text.isEmpty()) return {};
    QStringList lines = text.split('\n');
    // Only one empty piece goes: "a\n\n" splits into "a", "" and "" and stays two lines, so blank
    // lines at the end survive.
    if (lines.back().isEmpty()) lines.removeLast();
    return lines;
}

QString MemoTextFromLines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + '\n';
    return text;
}

int LineOfPosition(const QString& text, int position) {
    const int end = std::clamp(position, 0, static_cast<int>(text.size()));
    return static_cast<int>(std::count(text.begin(), text.begin() + end, QChar('\n')));
}

LineRange SelectedLineRange(const QString& text, int selectionStart, int selectionLength) {
    return {LineOfPosition(text, selectionStart),
            LineOfPosition(text, selectionStart + selectionLength)};
}

LineRange AllLinesRange(const QString& text) {
    return {0, static_cast<int>(MemoLines(text).size()) - 1};
}

QStringList DecodeFileLines(const std::vector<std::string>& lines, TextEncoding* used) {
    bool utf8 = true;
    for (const std::string& line : lines) {
        // Stateless decoding makes a sequence cut off at the end of a line an error instead of a
        // wait for more bytes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder(QByteArrayView(line.data(), line.size()));
        if (decoder.hasError()) {
            utf8 = false;
            break;
        }
    }
    // One encoding holds for the whole file, so a single invalid line turns even the valid UTF-8
    // lines into Latin-1.
    QStringList out;
    for (const std::string& line : lines) {
        const QByteArrayView bytes(line.data(), line.size());
        out << (utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes));
    }
    if (used) *used = utf8 ? TextEncoding::Utf8 : TextEncoding::Latin1;
    return out;
}

std::vector<std::string> EncodeFileLines(const QStringList& lines, TextEncoding encoding) {
    bool latin1 = encoding == TextEncoding::Latin1;
    // A character that Latin-1 cannot hold would turn into '?', so such text goes out as UTF-8.
    if (latin1) {
        for (const QString& line : lines) {
            if (std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() > 0xFF; })) {
                latin1 = false;
                break;
            }
        }
    }
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines) {
        const QByteArray bytes = latin1 ? line.toLatin1() : line.toUtf8();
        out.emplace_back(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    return out;
}

} // namespace kestrin::console
