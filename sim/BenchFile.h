#pragma once
// Reading a bench description from its INI file.

#include "sim/BenchConfig.h"
#include "sim/BenchFileError.h"

#include <filesystem>
#include <string_view>

namespace kestrin::sim {

/// Reads a bench file (sections [Bench], [Faults], [Wiring], [Device0], [Device1], ...; see
/// examples/bench.ini). Values follow the settings file's conventions: addresses, LPT bases and
/// pin levels in hex without a prefix, times and numbers in decimal (or hex after "$" or "0x"),
/// switches 0 or 1. Names of sections, keys, types and wirings ignore case. Image paths are
/// taken relative to the bench file. Anything unknown, repeated, missing or out of range
/// throws BenchFileError naming the file, the line and what is wrong.
/// A device, a pipe or a file of more than kMaxBenchFileBytes is refused the same way.
BenchConfig LoadBenchFile(const std::filesystem::path& file);

/// Far more than any bench needs; a larger "bench file" is some other file named by mistake.
inline constexpr std::size_t kMaxBenchFileBytes = 1u << 20;

/// As LoadBenchFile for a text already read; `file` names it in errors and anchors images.
BenchConfig ParseBenchText(std::string_view text, const std::filesystem::path& file);

} // namespace kestrin::sim
