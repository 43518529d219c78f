#pragma once
// What the HEX and S-record readers share: walking a text line by line and turning a record's
// hex digits into bytes, with errors that name the file and the line.

#include "eeprom/ImageBytes.h"
#include "eeprom/ImageError.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::eeprom::detail {

/// Calls `record` for every line that is not blank, with its 1-based number and its text
/// without the line end and surrounding blanks; stops when `record` returns false.
void ForEachRecord(std::string_view text,
                   const std::function<bool(int line, std::string_view record)>& record);

/// The bytes of a record's hex digits; throws ImageError for a character that is not a hex
/// digit or an odd number of digits.
std::vector<std::uint8_t> RecordBytes(std::string_view digits, const std::string& file, int line);

/// Records a data byte of a record at `adr`; throws ImageError when `adr` is past a chip of
/// `capacity` bytes or when an earlier record gave that address another value.
void PlaceRecordByte(ImageBytes& image, std::uint64_t adr, std::uint8_t value,
                     std::uint32_t capacity, const std::string& file, int line);

/// "FILE:LINE: reason" as an ImageError.
[[noreturn]] void Refuse(const std::string& file, int line, const std::string& reason);

} // namespace kestrin::eeprom::detail
