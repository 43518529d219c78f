#pragma once
// The files a bench keeps open to the user's outputs: its bench file and its chip images. An
// output (a trace, a chip read into a file, a window's Save) that names one of them would
// destroy the bench or a chip's contents, so both programs refuse it before writing.

#include "backend/ChosenBackend.h"
#include "platform/SameFile.h"
#include "sim/BenchConfig.h"

#include <filesystem>
#include <vector>

namespace kestrin::backend {

/// The bench file (when there is one) and each EEPROM's image of `config`, each named for a
/// refusal ("the image of the 24C02 at A0 on the bench").
std::vector<platform::FileInUse> BenchFilesOf(const sim::BenchConfig& config,
                                              const std::filesystem::path& benchFile);

/// Those of the bench that runs; none on real ports.
std::vector<platform::FileInUse> BenchFilesOf(const ChosenBackend& chosen);

/// Those of the bench that `request` would run, found before anything is opened: the bench
/// file and its images with --sim BENCH.ini (its errors pass as sim::BenchFileError), none with
/// --hw, and otherwise the default bench's kept chips, which a window on the default bench may
/// be using even when this program runs on a real port.
std::vector<platform::FileInUse> BenchFilesFor(const BackendRequest& request);

} // namespace kestrin::backend
