#pragma once
// Intel HEX images: data records (00) under segment (02) or linear (04) base addresses, ended
// by an end-of-file record (01). Start-address records (03, 05) say where a processor would
// begin to run, which means nothing to an EEPROM: they are read and ignored.

#include "eeprom/ImageBytes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrin::eeprom {

/// Reads the records of `text`; `file` names it in errors. A byte at or past `capacity` is
/// refused, as are bad characters, lengths and checksums, unknown record types, a byte given
/// twice with two values, and a text without an end-of-file record: all with file and line.
ImageBytes ReadIntelHex(std::string_view text, const std::string& file, std::uint32_t capacity);

/// The bytes as records of 16 bytes from address `start`, with a linear base record (04)
/// wherever the upper 16 address bits change, and the end-of-file record.
std::string WriteIntelHex(std::uint32_t start, std::span<const std::uint8_t> bytes);

} // namespace kestrin::eeprom
