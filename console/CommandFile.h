#pragma once
// Command and receive files: plain text, one command or result line per text line.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::console {

inline constexpr const char* kCommandFileFilter = "I2C files [*.iic]|*.iic|All files [*.*]|*.*";
inline constexpr const char* kCommandFileExtension = "iic";
inline constexpr std::size_t kMaxFileLineLength = 255;

/// Splits a file's bytes into lines: a line ends at CR, CR LF or LF, a NUL or Ctrl-Z ends the
/// text, and a line keeps its first 255 bytes, fewer where a UTF-8 character stands across
/// the cut (it goes whole).
std::vector<std::string> ParseCommandText(std::string_view bytes);

/// Every line followed by CR LF, the last one too.
std::string FormatCommandText(const std::vector<std::string>& lines);

/// Reads a command file; raises std::runtime_error naming the file when it cannot be read.
std::vector<std::string> LoadCommandFile(const std::filesystem::path& path);

/// Writes the lines; raises std::runtime_error naming the file when it cannot be written.
void SaveCommandFile(const std::filesystem::path& path, const std::vector<std::string>& lines);

} // namespace kestrin::console
