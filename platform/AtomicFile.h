#pragma once
// Replacing a file whole or not at all.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin::platform {

/// Writes `bytes` to a temporary file beside `path` and renames it over `path`, so a crash or a
/// full disk leaves the old file whole. Returns the reason on failure, nothing on success.
std::optional<std::string> WriteFileAtomically(const std::filesystem::path& path,
                                               std::string_view bytes);

} // namespace kestrin::platform
