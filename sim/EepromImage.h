#pragma once
// EEPROM contents kept in a raw image file: byte i at EEPROM address i.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace kestrin::sim {

/// The image's bytes; empty when the file does not exist (the chip starts erased). Throws
/// BenchFileError when it cannot be read or holds more than `capacity` bytes.
std::vector<std::uint8_t> ReadEepromImage(const std::filesystem::path& path, std::size_t capacity);

/// Replaces the file whole or not at all (platform::AtomicFile), so a crash, a full disk or a
/// read-only image never leaves half an image. Throws BenchFileError naming the file.
void WriteEepromImage(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

/// A chip image that every process using it shares, as one physical chip: a lock with a merge
/// of the bytes each one wrote. Readers take the file as it stands (a write replaces it whole,
/// so a read never sees half of one); a writer, holding an exclusive lock on the image's
/// folder, reads the file again, puts only its own written bytes over it and replaces it. The
/// version last read is kept open, so that a replaced file is always told apart from it.
class SharedEepromImage {
  public:
    SharedEepromImage(std::filesystem::path path, std::size_t capacity);
    ~SharedEepromImage();
    SharedEepromImage(const SharedEepromImage&) = delete;
    SharedEepromImage& operator=(const SharedEepromImage&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    /// The file's bytes as they stand now (empty when there is none), which become the version
    /// held. Throws BenchFileError as ReadEepromImage does.
    std::vector<std::uint8_t> ReadNow();
    /// True when the file is no longer the version last read or written: replaced by another
    /// process, created, or removed (kestrin-cli bench reset).
    bool Changed() const;
    /// Under the folder's lock: the file as it stands, padded with FF to the chip's size, goes
    /// to `put`, which writes this user's bytes into it; the result replaces the file when it
    /// differs from it (or there was none). Returns the result. Throws BenchFileError.
    std::vector<std::uint8_t> Merge(const std::function<void(std::vector<std::uint8_t>&)>& put);

  private:
    std::filesystem::path path_;
    std::size_t capacity_;
    int held_ = -1; ///< the version last read or written, open; -1 for none
};

} // namespace kestrin::sim
