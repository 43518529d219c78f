#pragma once
// Replacing a file whole or not at all.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrin::platform {

/// The reason given for a file that is not writable for its owner. Renaming over such a file
/// would succeed (and as root every access check passes), so the writer refuses it instead.
inline constexpr const char* kReadOnlyReason = "the file is read-only";

/// A replacement that could not be made; what() is the reason alone ("No space left on
/// device", kReadOnlyReason), for the caller to put after the file's name.
class AtomicFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// A file written in pieces and put in place whole: the bytes go, unbuffered and each write
/// checked, into a temporary file beside the target, which Commit() flushes to the disk and
/// renames over it. Until then the old file stays as it was; a replacement that is dropped or
/// fails removes its temporary file. A replaced file keeps its mode (and, where the writer may
/// set them, its owner and group); a new one gets the usual mode for new files. A symbolic link
/// is followed, so the file it points to is replaced and the link stays. A device or a pipe
/// (/dev/null, a terminal) has nothing to replace and is written in place. Temporary files
/// of the same target that a killed writer left behind (".NAME.kestrin-PID-...", whose process
/// is gone) are removed before a new one is made.
class AtomicFile {
  public:
    /// Checks the target and creates the temporary file; throws AtomicFileError.
    explicit AtomicFile(const std::filesystem::path& path);
    /// Drops an uncommitted replacement without throwing.
    ~AtomicFile();

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// Appends the bytes; throws AtomicFileError on the first failure, after which the
    /// replacement is dropped and every later call throws the same reason.
    void Write(std::string_view bytes);
    /// Flushes the bytes to the disk and renames the file into place; throws AtomicFileError,
    /// in which case the old file is untouched.
    void Commit();
    /// Removes the temporary file; the old file stays. Later calls do nothing.
    void Discard() noexcept;

    /// The file that Commit() replaces (the link's target for a symbolic link).
    const std::filesystem::path& Target() const { return target_; }

  private:
    [[noreturn]] void Fail(int error);

    std::filesystem::path target_;
    std::filesystem::path temporary_; // empty when writing in place
    int fd_ = -1;
    std::string failure_;
};

/// Writes `bytes` as a whole new content of `path` through AtomicFile. Returns the reason on
/// failure (the old file then stays whole), nothing on success.
std::optional<std::string> WriteFileAtomically(const std::filesystem::path& path,
                                               std::string_view bytes);

} // namespace kestrin::platform
