#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <random>
#include <system_error>

namespace kestrin::platform {

namespace {

namespace fs = std::filesystem;

std::string Reason(int error) {
    return std::strerror(error);
}

// A file-size limit (ulimit -f) ends the process with SIGXFSZ at the first write past it,
// which would leave the temporary file behind and report nothing. Ignored, the write fails
// with EFBIG and is reported like a full disk. A handler someone else installed is kept.
void LetFileSizeLimitsFailWrites() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, nullptr);
    }
}

// The file a write lands in: a symbolic link is followed to its (possibly missing) target,
// so replacing it keeps the link.
fs::path ResolveTarget(const fs::path& path) {
    fs::path target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec))) return target;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) return target;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target; // a loop of links: open() reports it
}

std::string TemporaryName(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937 random{std::random_device{}()};
    const std::string suffix = ".kestrin-" + std::to_string(::getpid()) + "-" +
                               std::to_string(counter++) + "-" + std::to_string(random() % 1000000);
    // A target whose name is as long as the folder takes still gets a temporary file: only
    // as much of its name as fits goes in front of the suffix.
    std::string name = target.filename().string();
    name.resize(std::min(name.size(), NAME_MAX - 1 - suffix.size()));
    return "." + name + suffix;
}

void SyncFolder(const fs::path& folder) {
    // Makes the rename itself durable; the new content is already safe, so a folder that
    // cannot be synced (some file systems refuse) changes nothing for the caller.
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

AtomicFile::AtomicFile(const fs::path& path) : target_(ResolveTarget(path)) {
    LetFileSizeLimitsFailWrites();
    struct stat old {};
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) Fail(errno);
    if (exists && S_ISDIR(old.st_mode)) Fail(EISDIR);
    if (exists && !S_ISREG(old.st_mode)) {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) Fail(errno);
        return;
    }
    if (exists && ((old.st_mode & S_IWUSR) == 0 || ::access(target_.c_str(), W_OK) != 0)) {
        failure_ = kReadOnlyReason;
        throw AtomicFileError(failure_);
    }

    const fs::path folder = target_.parent_path();
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = folder / TemporaryName(target_);
        // 0666 lets the umask decide a new file's mode, as for any other new file.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) {
            temporary_.clear();
            Fail(errno);
        }
    }
    if (fd_ < 0) {
        temporary_.clear();
        Fail(EEXIST);
    }
    if (exists) {
        // Owner and group first: changing them may clear the set-id bits that the mode restores.
        // Only root may give a file away; a member of the file's group may still keep the
        // group, so the owner and the others of that group can go on writing the file.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
                [[maybe_unused]] const int ignored =
                    ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
            }
        }
        if (::fchmod(fd_, old.st_mode & 07777) != 0) Fail(errno);
    }
}

AtomicFile::~AtomicFile() {
    Discard();
}

void AtomicFile::Fail(int error) {
    failure_ = Reason(error);
    Discard();
    throw AtomicFileError(failure_);
}

void AtomicFile::Write(std::string_view bytes) {
    if (!failure_.empty()) throw AtomicFileError(failure_);
    if (fd_ < 0) throw AtomicFileError(Reason(EBADF));
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        // No progress and no error: the disk took nothing, which is a full disk in effect.
        if (written == 0) Fail(ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void AtomicFile::Commit() {
    if (!failure_.empty()) throw AtomicFileError(failure_);
    if (fd_ < 0) throw AtomicFileError(Reason(EBADF));
    // The data must be on the disk before the name points at it, or a crash right after the
    // rename could leave an empty file where the old one was. A file written in place (no
    // temporary) has no rename to wait for.
    if (!temporary_.empty() && ::fsync(fd_) != 0) Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail(errno);
    if (temporary_.empty()) return;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
    temporary_.clear();
    SyncFolder(target_.parent_path());
}

void AtomicFile::Discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

std::optional<std::string> WriteFileAtomically(const fs::path& path, std::string_view bytes) {
    try {
        AtomicFile file(path);
        file.Write(bytes);
        file.Commit();
    } catch (const AtomicFileError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

} // namespace kestrin::platform
