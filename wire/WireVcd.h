#pragma once
// A recording written as the same VCD form as the bench's trace.

#include "wire/WireRecording.h"

#include <filesystem>
#include <optional>
#include <string>

namespace kestrin::wire {

/// #0 lies platform::VcdText::kLeadNs before the first change, as in a trace that starts at its
/// first edge.
std::string VcdOf(const WireRecording& recording);

/// Writes the file whole or not at all; the reason on failure, naming the file.
std::optional<std::string> SaveVcd(const std::filesystem::path& path,
                                   const WireRecording& recording);

} // namespace kestrin::wire
