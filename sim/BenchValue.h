#pragma once
// One key=value of a bench file, read as the number, switch, temperature or path it must be.

#include <cstdint>
#include <filesystem>
#include <string>

namespace kestrin::sim {

/// A value as its key gave it, with the file and line it came from. Every reading throws
/// BenchFileError naming that file and line and what is wrong ("LPT1=37G: '37G' is not a hex
/// number up to FFFF (hex digits without a prefix)"), control bytes shown as \xNN.
class BenchValue {
  public:
    BenchValue(std::filesystem::path file, std::string key, std::string value, int line)
        : file_(std::move(file)), key_(std::move(key)), value_(std::move(value)), line_(line) {}

    const std::filesystem::path& File() const { return file_; }
    const std::string& Key() const { return key_; }
    const std::string& Text() const { return value_; }
    int Line() const { return line_; }

    /// Throws the error of this line: `problem` after the file and line.
    [[noreturn]] void Fail(const std::string& problem) const;

    /// Hex digits without a prefix, up to `max`.
    std::uint32_t Hex(std::uint32_t max) const;
    /// A decimal (or "$"/"0x" hex) integer from `min` to `max`.
    std::int32_t Decimal(std::int32_t min, std::int32_t max) const;
    /// 0 (off) or 1 (on).
    bool Switch() const;
    /// A temperature in degC such as "25", "-10.5" or "+22.25", in 0.5 degC steps from `min` to
    /// `max` (halves away from zero); `range` names those limits in the error.
    std::int32_t HalfDegrees(std::int32_t min, std::int32_t max, const std::string& range) const;
    /// A file name, taken relative to the bench file's folder.
    std::filesystem::path Path() const;

  private:
    std::filesystem::path file_;
    std::string key_;
    std::string value_;
    int line_;
};

} // namespace kestrin::sim
