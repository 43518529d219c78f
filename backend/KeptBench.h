#pragma once
// Where the default bench keeps its chips, for both programs: the user's state folder.

#include "sim/BenchConfig.h"

#include <filesystem>
#include <memory>
#include <string>

namespace kestrin::sim {
class Bench;
}

namespace kestrin::backend {

/// $XDG_STATE_HOME/kestrin/bench (default ~/.local/state/kestrin/bench); empty when the
/// environment names no home at all.
std::filesystem::path DefaultBenchFolder();

/// The default bench, its EEPROMs kept in `folder`, which is created when missing. When that
/// cannot be, the chips live in memory only and `problem` says why.
sim::BenchConfig DefaultBenchKeptIn(const std::filesystem::path& folder, std::string& problem);

/// The default bench itself, built from DefaultBenchKeptIn. A kept image it cannot use (larger
/// than its chip, a folder, unreadable) leaves the chips in memory, with `problem` naming the
/// file; the file is never written then, so nothing in it is lost.
std::unique_ptr<sim::Bench> OpenDefaultBenchKeptIn(const std::filesystem::path& folder,
                                                   std::string& problem);

} // namespace kestrin::backend
