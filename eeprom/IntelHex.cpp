/*
 * Converts between Intel HEX text and bytes at addresses. The reader hands each record to a
 * callback that checks it whole before acting on it; the current base address and the end record's
 * line are the state carried from one record to the next. Data bytes go through PlaceRecordByte,
 * which judges capacity and conflicting values. Refusals are thrown, so a caller never receives a
 * half-read image. The writer cuts a byte range into records and shares Checksum with the reader.
 */
#include "eeprom/IntelHex.h"

#include "eeprom/RecordText.h"
#include "platform/Conversion.h"

#include <algorithm>

namespace kestrin::eeprom {

using detail::PlaceRecordByte;
using detail::Refuse;
using platform::UpperHex;

namespace {

constexpr std::uint8_t kData = 0x00;
constexpr std::uint8_t kEndOfFile = 0x01;
constexpr std::uint8_t kSegmentBase = 0x02;
constexpr std::uint8_t kSegmentStart = 0x03;
constexpr std::uint8_t kLinearBase = 0x04;
constexpr std::uint8_t kLinearStart = 0x05;

// Used for writing only; the reader takes whatever length a record states, 0 to 255.
constexpr std::size_t kRecordBytes = 16;

// The sum wraps at 256. For 00 00 00 01 it is 01, which gives FF, the end of :00000001FF; a sum of
// 0 gives 0x100, which the cast turns into 00.
std::uint8_t Checksum(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes)
        sum = static_cast<std::uint8_t>(sum + b);
    return static_cast<std::uint8_t>(0x100 - sum); // the two's complement makes the total 0
}

// The size is stored in one byte, so `data` may hold at most 255 bytes.
void AppendRecord(std::string& out, std::uint8_t type, std::uint16_t offset,
                  std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> record{static_cast<std::uint8_t>(data.size()),
                                     static_cast<std::uint8_t>(offset >> 8),
                                     static_cast<std::uint8_t>(offset & 0xFF), type};
    record.insert(record.end(), data.begin(), data.end());
    record.push_back(Checksum(record));
    out += ':';
    for (std::uint8_t b : record)
        out += UpperHex(b, 2);
    out += '\n';
}

} // namespace

ImageBytes ReadIntelHex(std::string_view text, const std::string& file, std::uint32_t capacity) {
    ImageBytes image;
    std::uint32_t base = 0;
    // A segment base (type 02) keeps each record's offset inside its 64 KB segment, so an
    // offset that runs past FFFF wraps to the segment's start; a linear base runs on.
    bool segmented = false;
    int endLine = 0; // the end-of-file record's line, 0 before it
    detail::ForEachRecord(text, [&](int line, std::string_view record) {
        // Tested before the ':' check below, so that a trailer is passed over. The type digits
        // follow ':', two length digits and four offset digits, hence index 7: in :0100000041BE
        // they are 00.
        if (endLine > 0) {
            // Data after the end would be dropped while the job reports success: refused.
            // Anything else there (a stray character, a tool's trailer) is no part of the image.
            if (record.size() >= 9 && record.front() == ':' && record.substr(7, 2) == "00") {
                Refuse(file, line,
                       "a data record after the end-of-file record of line " +
                           std::to_string(endLine));
            }
            return true;
        }
        if (record.front() != ':') Refuse(file, line, "a record must start with ':'");
        const auto bytes = detail::RecordBytes(record.substr(1), file, line);
        // Length, two offset bytes, type and checksum make five; this keeps the fixed indexes and
        // the subtraction below in bounds.
        if (bytes.size() < 5) Refuse(file, line, "record too short");
        const std::size_t length = bytes[0];
        if (bytes.size() != length + 5) {
            Refuse(file, line,
                   "record length " + std::to_string(length) + " but " +
                       std::to_string(bytes.size() - 5) + " data bytes");
        }
        std::uint8_t sum = 0;
        for (std::uint8_t b : bytes)
            sum = static_cast<std::uint8_t>(sum + b);
        if (sum != 0) {
            const std::uint8_t wanted =
                Checksum(std::span<const std::uint8_t>(bytes).first(bytes.size() - 1));
            Refuse(file, line,
                   "checksum " + UpperHex(bytes.back(), 2) + ", should be " + UpperHex(wanted, 2));
        }
        const auto offset = static_cast<std::uint32_t>(bytes[1] << 8 | bytes[2]);
        const std::uint8_t type = bytes[3];
        const auto data = std::span<const std::uint8_t>(bytes).subspan(4, length);
        // Must run before data[0] and data[1] are used, since a record may state length 0.
        const auto needLength = [&](std::size_t n) {
            if (length != n) {
                Refuse(file, line,
                       "a type " + UpperHex(type, 2) + " record holds " + std::to_string(n) +
                           " bytes, not " + std::to_string(length));
            }
        };
        switch (type) {
        case kData:
            for (std::size_t i = 0; i < data.size(); ++i) {
                // With offset FFF8 and i = 8, a segmented record goes on at 0000 of its segment, a
                // linear one at 10000.
                const std::uint64_t within = segmented ? (offset + i) & 0xFFFF : offset + i;
                // Added in 64 bits: base FFFF0000 plus 10000 must fail the capacity check, not
                // wrap to address 0.
                PlaceRecordByte(image, std::uint64_t{base} + within, data[i], capacity, file, line);
            }
            return true;
        case kEndOfFile:
            needLength(0);
            endLine = line;
            return true; // read on only to refuse data after the end
        case kSegmentBase:
            needLength(2);
            // A segment base counts in units of 16 bytes: 10 00 gives 10000.
            base = static_cast<std::uint32_t>(data[0] << 8 | data[1]) << 4;
            segmented = true;
            return true;
        case kLinearBase:
            needLength(2);
            // The linear base is the upper half of the address: 00 01 gives 10000. The cast comes
            // first because shifting a large int by 16 could overflow.
            base = static_cast<std::uint32_t>(data[0] << 8 | data[1]) << 16;
            segmented = false;
            return true;
        case kSegmentStart:
        case kLinearStart:
            needLength(4);
            return true;
        default:
            Refuse(file, line, "unknown record type " + UpperHex(type, 2));
        }
    });
    // Lines are counted from 1, so 0 can stand for "none seen".
    if (endLine == 0)
        throw ImageError(file + ": no end-of-file record (:00000001FF); the file may be cut short");
    return image;
}

// The addresses must fit in 32 bits, as `adr` is a 32-bit sum. Empty input gives the end-of-file
// record alone.
std::string WriteIntelHex(std::uint32_t start, std::span<const std::uint8_t> bytes) {
    std::string out;
    // Matches the reader's starting base of 0, so bytes below 10000 need no base record.
    std::uint32_t upper = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint32_t adr = start + static_cast<std::uint32_t>(i);
        if (adr >> 16 != upper) {
            upper = adr >> 16;
            const std::uint8_t base[2] = {static_cast<std::uint8_t>(upper >> 8),
                                          static_cast<std::uint8_t>(upper & 0xFF)};
            AppendRecord(out, kLinearBase, 0, base);
        }
        // A record never runs over a 64 KB boundary: its offset is only 16 bits.
        const std::size_t toBoundary = 0x10000 - (adr & 0xFFFF);
        // At adr 1FFF8 only 8 bytes are left before the boundary, so the record holds 8; the next
        // pass starts at 20000 and puts out base 0002 first.
        const std::size_t n = std::min({kRecordBytes, bytes.size() - i, toBoundary});
        AppendRecord(out, kData, static_cast<std::uint16_t>(adr & 0xFFFF), bytes.subspan(i, n));
        i += n;
    }
    AppendRecord(out, kEndOfFile, 0, {});
    return out;
}

} // namespace kestrin::eeprom
