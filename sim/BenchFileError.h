#pragma once
// The error of a bench file or an image file it names.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kestrin::sim {

/// A bench file or EEPROM image that cannot be used. The text names the file, the line when
/// there is one, and what is wrong: "bench.ini:7: unknown key 'Foo' in [Bench]".
class BenchFileError : public std::runtime_error {
  public:
    BenchFileError(const std::filesystem::path& file, int line, const std::string& problem)
        : std::runtime_error(file.string() + (line > 0 ? ":" + std::to_string(line) : "") + ": " +
                             problem),
          file_(file), line_(line), problem_(problem) {}

    const std::filesystem::path& File() const { return file_; }
    /// 1-based line number; 0 when the problem is the file as a whole.
    int Line() const { return line_; }
    /// What is wrong, without file and line.
    const std::string& Problem() const { return problem_; }

  private:
    std::filesystem::path file_;
    int line_;
    std::string problem_;
};

} // namespace kestrin::sim
