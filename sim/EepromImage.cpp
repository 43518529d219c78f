/*
 * Reads and writes EEPROM image files, and lets several processes share one. A write replaces the
 * file by a new one, so SharedEepromImage notices another process's write by comparing the file at
 * the path with the one it keeps open in held_. ReadNow and Merge move held_ on to the version
 * they return, while Changed only compares. Merge reads, changes and replaces the file under one
 * lock; ReadNow takes none.
 */
#include "sim/EepromImage.h"

#include "platform/AtomicFile.h"
#include "sim/BenchFileError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace kestrin::sim {

std::vector<std::uint8_t> ReadEepromImage(const std::filesystem::path& path, std::size_t capacity) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    if (std::filesystem::is_directory(path, ec)) {
        throw BenchFileError(path, 0, "is a folder, not an image file");
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) throw BenchFileError(path, 0, "cannot read the image file: " + ec.message());
    if (size > capacity) {
        throw BenchFileError(path, 0,
                             "the image holds " + std::to_string(size) +
                                 " bytes, more than the chip's " + std::to_string(capacity));
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw BenchFileError(path, 0,
                             std::string("cannot read the image file: ") + std::strerror(errno));
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Fewer bytes than measured means the read failed or the file shrank in between; a partial
    // image is refused.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        throw BenchFileError(path, 0, "cannot read the whole image file");
    }
    return bytes;
}

void WriteEepromImage(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const auto failure = platform::WriteFileAtomically(path, content)) {
        throw BenchFileError(path, 0, "cannot write the image file: " + *failure);
    }
}

namespace {

// Must be called right after the failing call, before another one overwrites errno.
std::string SystemReason() {
    return std::strerror(errno);
}

/// An open descriptor, closed at the end of its scope unless it was handed on.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    // Gives up ownership: the destructor then sees -1 and closes nothing.
    int Release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

/// The image read through one descriptor, so the bytes and the version kept are the same
/// file. `fd` stays -1 when there is no file.
struct OpenedImage {
    int fd = -1;
    std::vector<std::uint8_t> bytes;
};

OpenedImage OpenAndRead(const std::filesystem::path& path, std::size_t capacity) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT) return {};
        throw BenchFileError(path, 0, "cannot read the image file: " + SystemReason());
    }
    struct stat st {};
    // Measures the opened file, not the path, so a replacement in the meantime cannot pair the
    // size of one file with the bytes of another.
    if (::fstat(fd.Get(), &st) != 0)
        throw BenchFileError(path, 0, "cannot read the image file: " + SystemReason());
    if (S_ISDIR(st.st_mode)) throw BenchFileError(path, 0, "is a folder, not an image file");
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size > capacity) {
        throw BenchFileError(path, 0,
                             "the image holds " + std::to_string(size) +
                                 " bytes, more than the chip's " + std::to_string(capacity));
    }
    OpenedImage image;
    image.bytes.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd.Get(), image.bytes.data() + done, size - done);
        // A signal may interrupt the read before a byte arrives, which is retried. A return of 0
        // before size is reached means the file became shorter.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw BenchFileError(path, 0, "cannot read the whole image file");
        done += static_cast<std::size_t>(n);
    }
    image.fd = fd.Release();
    return image;
}

} // namespace

SharedEepromImage::SharedEepromImage(std::filesystem::path path, std::size_t capacity)
    : path_(std::move(path)), capacity_(capacity) {}

SharedEepromImage::~SharedEepromImage() {
    if (held_ >= 0) ::close(held_);
}

std::vector<std::uint8_t> SharedEepromImage::ReadNow() {
    // Opened before the old version is closed: if this throws, held_ still refers to the version
    // read before.
    OpenedImage image = OpenAndRead(path_, capacity_);
    if (held_ >= 0) ::close(held_);
    held_ = image.fd;
    return std::move(image.bytes);
}

bool SharedEepromImage::Changed() const {
    struct stat now {};
    const bool exists = ::stat(path_.c_str(), &now) == 0;
    if (held_ < 0) return exists;
    if (!exists) return true;
    struct stat held {};
    if (::fstat(held_, &held) != 0) return true;
    // An inode number is not reused while held_ keeps the old file open, so equal numbers on the
    // same device mean the same file.
    return now.st_ino != held.st_ino || now.st_dev != held.st_dev;
}

// Waits for other holders of the lock; closing the descriptor on return or throw releases it. For
// a 4-byte chip, a file with 12 34 is padded to 12 34 FF FF, and a put that sets address 2 to 56
// stores 12 34 56 FF.
std::vector<std::uint8_t>
SharedEepromImage::Merge(const std::function<void(std::vector<std::uint8_t>&)>& put) {
    // The folder, not the file, carries the lock: each write replaces the file by another.
    const std::filesystem::path folder = path_.has_parent_path() ? path_.parent_path() : ".";
    Fd lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock.Get() < 0 || ::flock(lock.Get(), LOCK_EX) != 0) {
        throw BenchFileError(path_, 0, "cannot lock the image's folder: " + SystemReason());
    }
    // Read only once the lock is held, or a merge by another process just before it would be
    // overwritten.
    OpenedImage current = OpenAndRead(path_, capacity_);
    Fd currentFd(current.fd);
    const bool existed = current.fd >= 0;
    std::vector<std::uint8_t> merged = current.bytes;
    merged.resize(capacity_, 0xFF);
    std::vector<std::uint8_t> before = merged;
    put(merged);
    // The comparison is with the padded contents, so a short file stays short when put changes
    // nothing. A missing file is written even then.
    if (existed && merged == before) {
        if (held_ >= 0) ::close(held_);
        held_ = currentFd.Release();
        return merged;
    }
    WriteEepromImage(path_, merged);
    // Opened while the lock is still held, so held_ refers to this write and not to a later Merge
    // by another process.
    OpenedImage written = OpenAndRead(path_, capacity_);
    if (held_ >= 0) ::close(held_);
    held_ = written.fd;
    return merged;
}

} // namespace kestrin::sim
