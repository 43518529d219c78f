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

constexpr std::string_view kTemporaryMark = ".kestrin-";

/// What of a target's name goes in front of a temporary file's suffix: a target whose name is
/// as long as the folder takes still gets a temporary file, with only as much of its name as
/// fits.
std::string NameBeforeSuffix(const fs::path& target, std::size_t suffixLength) {
    std::string name = target.filename().string();
    name.resize(std::min(name.size(), NAME_MAX - 1 - suffixLength));
    return name;
}

std::string TemporaryName(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937 random{std::random_device{}()};
    const std::string suffix = std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
                               std::to_string(counter++) + "-" + std::to_string(random() % 1000000);
    return "." + NameBeforeSuffix(target, suffix.size()) + suffix;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

/// The process that made `name` if it is a temporary file of `target` as TemporaryName names
/// them (".NAME.kestrin-PID-COUNT-RANDOM"), else 0.
pid_t TemporaryFileOwner(std::string_view name, const fs::path& target) {
    const auto mark = name.rfind(kTemporaryMark);
    if (name.size() < 2 || name.front() != '.' || mark == std::string_view::npos) return 0;
    const std::string_view suffix = name.substr(mark);
    const std::string_view numbers = suffix.substr(kTemporaryMark.size());
    const auto first = numbers.find('-');
    const auto second = first == std::string_view::npos ? first : numbers.find('-', first + 1);
    if (second == std::string_view::npos || !AllDigits(numbers.substr(0, first)) ||
        !AllDigits(numbers.substr(first + 1, second - first - 1)) ||
        !AllDigits(numbers.substr(second + 1)) || first > 9) {
        return 0;
    }
    if (name.substr(1, mark - 1) != NameBeforeSuffix(target, suffix.size())) return 0;
    return static_cast<pid_t>(std::stol(std::string(numbers.substr(0, first))));
}

// A writer killed (SIGKILL, a power cut) between creating its temporary file and the rename
// leaves it behind; the next writer of the same target removes it once its process is gone.
// Only files that this naming made for this very target are touched, and none whose process
// still runs (or that another user's process owns: kill() then answers EPERM).
void RemoveTemporariesOfGoneWriters(const fs::path& target) {
    const fs::path folder = target.parent_path();
    std::error_code ec;
    fs::directory_iterator entries(folder.empty() ? fs::path(".") : folder, ec);
    for (; !ec && entries != fs::directory_iterator(); entries.increment(ec)) {
        const std::string name = entries->path().filename().string();
        const pid_t owner = TemporaryFileOwner(name, target);
        if (owner <= 0 || owner == ::getpid()) continue;
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
        std::error_code kind;
        if (!entries->is_regular_file(kind) || entries->is_symlink(kind)) continue;
        ::unlink(entries->path().c_str());
    }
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

    RemoveTemporariesOfGoneWriters(target_);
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
