/*
 * Reads one regular file whole into a string, up to a byte limit, or gives the reason why not. The
 * open descriptor is checked by type, then read in 64 KiB blocks until end of file, an error or
 * the limit. One optional failure both stops the loop and becomes the result, so every path after
 * a successful open reaches the single close.
 */
#include "platform/SmallFile.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrin::platform {

namespace {

std::optional<std::string> NotAFile(mode_t mode) {
    if (S_ISREG(mode)) return std::nullopt;
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
    return "it is a pipe or a socket, not a file";
}

} // namespace

std::optional<SmallFileFailure> ReadSmallFile(const std::filesystem::path& path, std::size_t limit,
                                              std::string& content) {
    content.clear();
    // Without waiting: a FIFO with no writer would hold the open itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return SmallFileFailure{std::strerror(errno), errno == ENOENT};
    struct stat info {};
    std::optional<SmallFileFailure> failure;
    // Asked of the descriptor, not the path, so the type checked belongs to the very file that is
    // read.
    if (::fstat(fd, &info) != 0) {
        failure = SmallFileFailure{std::strerror(errno)};
    } else if (const auto kind = NotAFile(info.st_mode)) {
        failure = SmallFileFailure{*kind};
    }
    std::array<char, 1 << 16> buffer{};
    while (!failure) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got == 0) break;
        if (got < 0) {
            // A signal came before any byte did; nothing is lost by reading again.
            if (errno == EINTR) continue;
            failure = SmallFileFailure{std::strerror(errno)};
        } else if (content.size() + static_cast<std::size_t>(got) > limit) {
            // Checked while reading, not from the size: a file in /proc tells none.
            failure = SmallFileFailure{"it holds more than " + std::to_string(limit) +
                                       " bytes, far more than such a file needs"};
        } else {
            // With limit 10 and 8 bytes held, a block of 2 is kept and one of 3 refused.
            content.append(buffer.data(), static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    if (failure) content.clear();
    return failure;
}

} // namespace kestrin::platform
