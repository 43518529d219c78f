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

std::vector<std::string> ParseCommandText(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string current;
    bool open = false; // a line has begun that no line end has closed yet
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\0' || c == '\x1A') break;
        if (c == '\r' || c == '\n') {
            CutLongLine(current);
            lines.push_back(std::move(current));
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            continue;
        }
        if (current.size() <= kMaxFileLineLength) current.push_back(c);
        open = true;
    }
    if (open) {
        CutLongLine(current);
        lines.push_back(std::move(current));
    }
    return lines;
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
    return ParseCommandText(buffer.str());
}

void SaveCommandFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    // Replaced whole, so a full disk never leaves half a command file.
    if (const auto failure = platform::WriteFileAtomically(path, FormatCommandText(lines))) {
        throw std::runtime_error("Cannot write file " + path.string() + ": " + *failure);
    }
}

} // namespace kestrin::console
