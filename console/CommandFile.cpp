#include "console/CommandFile.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kestrin::console {

std::vector<std::string> ParseCommandText(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string current;
    bool open = false; // a line has begun that no line end has closed yet
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\0' || c == '\x1A') break;
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            continue;
        }
        if (current.size() < kMaxFileLineLength) current.push_back(c);
        open = true;
    }
    if (open) lines.push_back(std::move(current));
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
