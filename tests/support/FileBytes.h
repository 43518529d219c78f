#pragma once
// A whole file as bytes, read or written in one call, so a test compares exactly what is on
// disk.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kestrin::testing {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace kestrin::testing
