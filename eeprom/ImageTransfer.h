#pragma once
// EEPROM image files (raw bytes, byte i at EEPROM address i) moved byte by byte between a file
// and a device, with a step callback that reports progress and may stop the run. A file that
// cannot be opened, read or written raises ImageError naming it.

#include <cstdint>
#include <filesystem>
#include <functional>

namespace kestrin::eeprom {

using ByteWriter = std::function<void(std::int32_t adr, std::uint8_t value)>;
using ByteReader = std::function<std::uint8_t(std::int32_t adr)>;
/// Called after each byte with the number done so far; false stops after that byte.
using StepFn = std::function<bool(std::int32_t done)>;

/// True for a file named as a HEX or S-record image (.hex .ihx .s19 .s28 .s37 .srec .mot): a
/// byte-by-byte load reads its records, never its text into the chip.
bool IsRecordImage(const std::filesystem::path& file);

/// How many bytes LoadImage writes from `file`: a raw file's size up to `limit`, a record
/// image's given bytes. Throws ImageError as LoadImage does for a record image.
std::int64_t LoadCount(const std::filesystem::path& file, std::int32_t limit);

/// Writes the file's first bytes, at most `limit` of them, to addresses 0, 1, ... A record
/// image (IsRecordImage) is read and checked whole first, and its bytes go to their own
/// addresses, gaps untouched; one with an address at or past `limit` is refused before any
/// byte is written. Returns how many were written. What was written stays when the run stops
/// or fails.
std::int32_t LoadImage(const std::filesystem::path& file, std::int32_t limit,
                       const ByteWriter& write, const StepFn& step = {});

/// What a save that its step stopped leaves: the bytes read so far (the dump window's Save), or
/// the old file as it was (kestrin-cli's dump, where a short file would pass for a whole one).
enum class StoppedSave { KeepsWhatWasRead, KeepsTheOldFile };

/// Reads `count` bytes from addresses 0, 1, ... and replaces the file with them, whole or not
/// at all. A run that the step stops does as `stopped` says; a read that throws or a write
/// that fails leaves the old file as it was. Returns how many were read.
std::int32_t SaveImage(const std::filesystem::path& file, std::int32_t count,
                       const ByteReader& read, const StepFn& step = {},
                       StoppedSave stopped = StoppedSave::KeepsWhatWasRead);

} // namespace kestrin::eeprom
