#include "console/CommandFile.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kestrin::console {

namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/// How many bytes a UTF-8 sequence that starts with `c` takes; 0 for no lead byte.
std::size_t SequenceLength(char c) {
    const auto u = static_cast<unsigned char>(c);
    if ((u & 0xE0) == 0xC0) return 2;
    if ((u & 0xF0) == 0xE0) return 3;
    if ((u & 0xF8) == 0xF0) return 4;
    return 0;
}

/// Keeps the first 255 bytes of a line that holds more (it holds one byte beyond, to tell
/// whether a character stands across the cut). A UTF-8 character that the cut would split is
/// dropped whole, so a UTF-8 file stays UTF-8 and is not read as Latin-1 for one long line;
/// bytes that form no UTF-8 sequence (a Latin-1 file) are cut at 255 as they are.
void CutLongLine(std::string& line) {
    if (line.size() <= kMaxFileLineLength) return;
    std::size_t cut = kMaxFileLineLength;
    std::size_t lead = cut;
    while (lead > 0 && cut - lead < 3 && IsContinuationByte(line[lead]))
        --lead;
    if (lead < cut && SequenceLength(line[lead]) > cut - lead) cut = lead;
    line.resize(cut);
}

} // namespace

CommandTextSplitter::Step CommandTextSplitter::Add(char c) {
    if (ended_) return Step::End;
    const bool completesCrLf = afterCr_ && c == '\n';
    afterCr_ = false;
    if (completesCrLf) return Step::More;
    if (c == '\0' || c == '\x1A') {
        ended_ = true;
        endCharacter_ = c;
        return Step::End;
    }
    if (c == '\r' || c == '\n') {
        afterCr_ = c == '\r';
        done_ = Close();
        return Step::Line;
    }
    if (current_.text.size() < keep_) current_.text.push_back(c);
    ++current_.length;
    judge_.Add(c);
    open_ = true;
    return Step::More;
}

SplitLine CommandTextSplitter::TakeLine() {
    return std::move(done_);
}

std::optional<SplitLine> CommandTextSplitter::Finish() {
    if (!open_) return std::nullopt;
    return Close();
}

SplitLine CommandTextSplitter::Close() {
    SplitLine line = std::move(current_);
    line.cutLosesCommands = judge_.CutLosesCommands();
    current_ = {};
    judge_ = {};
    open_ = false;
    ++lineNumber_;
    return line;
}

std::string EndMarkName(char character) {
    return character == '\0' ? "a NUL (0x00)" : "a Ctrl-Z (0x1A)";
}

std::string CommandTextNotice(const CommandText& text) {
    std::string notice;
    if (!text.cutLines.empty()) {
        notice = "Line " + std::to_string(text.cutLines.front() + 1);
        if (text.cutLines.size() > 1) {
            notice += " and " + std::to_string(text.cutLines.size() - 1) + " more";
        }
        notice += text.cutLines.size() > 1 ? " were" : " was";
        notice += " cut at " + std::to_string(kMaxFileLineLength) +
                  " characters, losing commands after the cut";
    }
    if (text.earlyEnd) {
        notice += notice.empty() ? "The" : "; the";
        notice += " text ends in line " + std::to_string(text.earlyEnd->line + 1) + " at " +
                  EndMarkName(text.earlyEnd->character) + ", and what follows was not loaded";
    }
    return notice;
}

CommandText ReadCommandText(std::string_view bytes) {
    CommandText text;
    // One byte beyond the cut tells whether a character stands across it.
    CommandTextSplitter splitter(kMaxFileLineLength + 1);
    const auto keep = [&](SplitLine line) {
        if (line.cutLosesCommands) text.cutLines.push_back(static_cast<int>(text.lines.size()));
        CutLongLine(line.text);
        text.lines.push_back(std::move(line.text));
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto step = splitter.Add(bytes[i]);
        if (step == CommandTextSplitter::Step::Line) keep(splitter.TakeLine());
        if (step == CommandTextSplitter::Step::End) {
            // A Ctrl-Z as a DOS editor puts it last ends nothing early.
            if (i + 1 < bytes.size()) {
                text.earlyEnd = TextEndMark{splitter.LineNumber(), splitter.EndCharacter()};
            }
            break;
        }
    }
    if (auto last = splitter.Finish()) keep(std::move(*last));
    return text;
}

std::vector<std::string> ParseCommandText(std::string_view bytes) {
    return ReadCommandText(bytes).lines;
}

std::string FormatCommandText(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::vector<std::string> LoadCommandFile(const std::filesystem::path& path) {
    return LoadCommandText(path).lines;
}

CommandText LoadCommandText(const std::filesystem::path& path) {
    std::error_code ec;
    // A folder opens like a file here and then reads as nothing at all.
    if (std::filesystem::is_directory(path, ec)) {
        throw std::runtime_error("Cannot read file " + path.string() + ": it is a folder");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Cannot open file " + path.string() + ": " + std::strerror(errno));
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) throw std::runtime_error("Cannot read file " + path.string());
    return ReadCommandText(buffer.str());
}

void SaveCommandFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    // Replaced whole, so a full disk never leaves half a command file.
    if (const auto failure = platform::WriteFileAtomically(path, FormatCommandText(lines))) {
        throw std::runtime_error("Cannot write file " + path.string() + ": " + *failure);
    }
}

} // namespace kestrin::console
