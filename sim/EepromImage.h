#pragma once
// EEPROM contents kept in a raw image file: byte i at EEPROM address i.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace kestrin::sim {

/// The image's bytes; empty when the file does not exist (the chip starts erased). Throws
/// BenchFileError when it cannot be read or holds more than `capacity` bytes.
std::vector<std::uint8_t> ReadEepromImage(const std::filesystem::path& path, std::size_t capacity);

/// Replaces the file whole or not at all (platform::AtomicFile), so a crash, a full disk or a
/// read-only image never leaves half an image. Throws BenchFileError naming the file.
void WriteEepromImage(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

} // namespace kestrin::sim
