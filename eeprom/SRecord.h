#pragma once
// Motorola S-record images: a header (S0), data with 16-, 24- or 32-bit addresses (S1, S2,
// S3), an optional record count (S5, S6) and a termination record (S9, S8, S7).

#include "eeprom/ImageBytes.h"
#include "eeprom/ImageFormat.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrin::eeprom {

/// Reads the records of `text`; `file` names it in errors. A byte at or past `capacity` is
/// refused, as are bad characters, lengths and checksums, unknown record types, a count record
/// that disagrees with the data records and a byte given twice with two values: all with file
/// and line. What follows a termination record is not read.
ImageBytes ReadSRecord(std::string_view text, const std::string& file, std::uint32_t capacity);

/// The bytes as S-records of 16 bytes from `start`: a header, data records of the address size
/// `kind` names (S19: S1, S28: S2, S37: S3; SRecord: the smallest that holds the range), the
/// count and the matching termination. Throws ImageError when the range does not fit `kind`.
std::string WriteSRecord(std::uint32_t start, std::span<const std::uint8_t> bytes,
                         ImageFormat kind);

/// Why the range cannot go into an S-record file of that kind, or empty when it can.
std::string SRecordRangeProblem(std::uint32_t start, std::uint32_t length, ImageFormat kind);

} // namespace kestrin::eeprom
