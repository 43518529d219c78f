#pragma once
// The default bench with chips that keep their contents: each EEPROM's image lives in one
// folder, so that a byte written in one run reads back in the next, as on a real chip.

#include "sim/BenchConfig.h"

#include <filesystem>
#include <vector>

namespace kestrin::sim {

/// The default bench, each EEPROM kept in `folder` as a raw image named by its type and
/// address ("24c02-a0.bin"), so that a chip of another size at that address never reads
/// another's image.
BenchConfig KeptDefaultBenchConfig(const std::filesystem::path& folder);

/// The image files of that bench, whether they exist yet or not.
std::vector<std::filesystem::path> KeptDefaultBenchImages(const std::filesystem::path& folder);

/// Removes the image files, so that the chips start erased at the next run, and leaves
/// everything else in the folder alone. Returns the files that were there. Throws
/// BenchFileError naming a file that could not be removed.
std::vector<std::filesystem::path> EraseKeptDefaultBench(const std::filesystem::path& folder);

} // namespace kestrin::sim
