#pragma once
// Reading a file that the program reads whole on purpose (a settings file, a bench file), with
// a limit: a device or a pipe named by mistake (`--ini /dev/zero`) could be endless, or wait
// forever for a writer, and the file is refused with a reason instead.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace kestrin::platform {

/// Why a file could not be read whole.
struct SmallFileFailure {
    std::string reason;   ///< "it is a device, not a file", or the system's reason
    bool missing = false; ///< there is no such file
};

/// Reads the whole of `path` into `content`, which it refuses when it is a folder, a device, a
/// pipe or a socket, or when it holds more than `limit` bytes; then the reason comes back.
std::optional<SmallFileFailure> ReadSmallFile(const std::filesystem::path& path, std::size_t limit,
                                              std::string& content);

} // namespace kestrin::platform
