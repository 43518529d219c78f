#pragma once
// Image files on disk in any of the formats, read whole before a job starts and written whole,
// atomically, after it ended well: a bad file stops a job before it touches the chip, and a
// failed or cancelled read leaves no half file behind.

#include "eeprom/ImageBytes.h"
#include "eeprom/ImageFormat.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace kestrin::platform {
class AtomicFile;
}

namespace kestrin::eeprom {

/// Reads and checks `file`; HEX and S-record bytes at or past `capacity` are refused. Throws
/// ImageError naming the file (and the line, where one is to blame).
ImageBytes ReadImageFile(const std::filesystem::path& file, ImageFormat format,
                         std::uint32_t capacity);

/// The text or bytes of `bytes` from chip address `start` in that format; a raw image holds
/// the bytes alone. Throws ImageError when the range does not fit the format.
std::string FormatImage(ImageFormat format, std::uint32_t start,
                        std::span<const std::uint8_t> bytes);

/// Why the range from `start`, `length` bytes long, cannot go into a file of that format, or
/// empty when it can; a chip is read only once it is known that its bytes have a place.
std::string ImageRangeProblem(ImageFormat format, std::uint32_t start, std::uint32_t length);

/// An image file about to be replaced: made before the chip is read for it, so that a target
/// that cannot be written (a missing folder, a read-only file) is found before the first
/// transfer. Nothing replaces the old file until Write(); dropped unwritten, it leaves no
/// temporary file.
class ImageFileOut {
  public:
    /// Checks the target and creates the temporary file; throws ImageError naming the file.
    explicit ImageFileOut(const std::filesystem::path& file);
    ~ImageFileOut();
    ImageFileOut(const ImageFileOut&) = delete;
    ImageFileOut& operator=(const ImageFileOut&) = delete;

    /// Puts the image in place whole; throws ImageError naming the file on failure.
    void Write(ImageFormat format, std::uint32_t start, std::span<const std::uint8_t> bytes);

  private:
    std::filesystem::path file_;
    std::unique_ptr<platform::AtomicFile> out_;
};

/// Replaces `file` whole with the image; throws ImageError naming the file on failure.
void WriteImageFile(const std::filesystem::path& file, ImageFormat format, std::uint32_t start,
                    std::span<const std::uint8_t> bytes);

} // namespace kestrin::eeprom
