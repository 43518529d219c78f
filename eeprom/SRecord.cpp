/*
 * Turns S-record text into an ImageBytes and a byte range back into S-record text. Reading takes
 * one line at a time through a fixed chain of checks (type, digits, count, checksum) before its
 * bytes reach the image; the first failure throws, so no partly filled image is returned. Writing
 * first asks SRecordRangeProblem whether the range fits the format, then emits header, data, count
 * and termination in that order. Both directions share Checksum, so a change to it alters what is
 * written and what is accepted alike.
 */
#include "eeprom/SRecord.h"

#include "eeprom/RecordText.h"
#include "platform/Conversion.h"

#include <algorithm>

namespace kestrin::eeprom {

using detail::PlaceRecordByte;
using detail::Refuse;
using platform::UpperHex;

namespace {

// With four address bytes and the checksum, a full record's count byte is 21, well within the 255
// it can hold.
constexpr std::size_t kRecordBytes = 16;
constexpr std::string_view kHeaderText = "kestrin";

// The sum wraps modulo 256 and covers count, address and data. A termination record with bytes 03
// 00 00 sums to 03, so its checksum is FC.
std::uint8_t Checksum(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes)
        sum = static_cast<std::uint8_t>(sum + b);
    return static_cast<std::uint8_t>(~sum); // ones' complement of the sum's low byte
}

/// Address bytes of record type S0 to S9; 0 for the types that do not exist.
int AddressBytes(char type) {
    // S5 and S6 carry a record count where the others carry an address, so its width comes from
    // the same table.
    switch (type) {
    case '0':
    case '1':
    case '5':
    case '9':
        return 2;
    case '2':
    case '6':
    case '8':
        return 3;
    case '3':
    case '7':
        return 4;
    default:
        return 0;
    }
}

// `end` is one past the last address. A format that names its size gets that size whatever the
// range is; whether the range fits is for SRecordRangeProblem to say.
int KindAddressBytes(std::uint32_t end, ImageFormat kind) {
    switch (kind) {
    case ImageFormat::S19:
        return 2;
    case ImageFormat::S28:
        return 3;
    case ImageFormat::S37:
        return 4;
    default:
        // An end of 0x10000 still takes two bytes, because the last byte then sits at 0xFFFF.
        return end <= 0x10000 ? 2 : end <= 0x1000000 ? 3 : 4;
    }
}

void AppendRecord(std::string& out, char type, int addressBytes, std::uint32_t adr,
                  std::span<const std::uint8_t> data) {
    // The count covers address, data and checksum but not itself: 2 address bytes and 16 data
    // bytes give 19, written as 13.
    std::vector<std::uint8_t> record{static_cast<std::uint8_t>(addressBytes + data.size() + 1)};
    // High byte first: address 0x1234 in two bytes is pushed as 12, then 34.
    for (int i = addressBytes - 1; i >= 0; --i)
        record.push_back(static_cast<std::uint8_t>(adr >> (8 * i)));
    record.insert(record.end(), data.begin(), data.end());
    // Computed before it is appended, so it covers everything but itself.
    record.push_back(Checksum(record));
    out += 'S';
    out += type;
    for (std::uint8_t b : record)
        out += UpperHex(b, 2);
    out += '\n';
}

} // namespace

ImageBytes ReadSRecord(std::string_view text, const std::string& file, std::uint32_t capacity) {
    ImageBytes image;
    std::uint32_t dataRecords = 0;
    // Serves as flag and as the number for the message; line numbers start at 1, so 0 cannot be a
    // real line.
    int endLine = 0; // the termination record's line, 0 before it
    detail::ForEachRecord(text, [&](int line, std::string_view record) {
        if (endLine > 0) {
            // Data after the termination would be dropped while the job reports success:
            // refused. Anything else there carries nothing for the chip.
            if (record.size() >= 2 && (record[0] == 'S' || record[0] == 's') &&
                (record[1] == '1' || record[1] == '2' || record[1] == '3')) {
                Refuse(file, line,
                       "a data record after the termination record of line " +
                           std::to_string(endLine));
            }
            return true;
        }
        // The length test comes first, as record[1] is read below. A lower-case 's' is accepted
        // too.
        if (record.size() < 2 || (record[0] != 'S' && record[0] != 's')) {
            Refuse(file, line, "a record must start with 'S' and its type digit");
        }
        const char type = record[1];
        const int addressBytes = AddressBytes(type);
        if (addressBytes == 0) {
            Refuse(file, line,
                   "unknown record type S" + platform::PrintableText(std::string(1, type)));
        }
        const auto bytes = detail::RecordBytes(record.substr(2), file, line);
        // A bare "S1" has no digits at all, and bytes[0] below needs at least the count byte.
        if (bytes.empty()) Refuse(file, line, "record too short");
        const std::size_t count = bytes[0];
        if (bytes.size() != count + 1) {
            Refuse(file, line,
                   "record count " + std::to_string(count) + " but " +
                       std::to_string(bytes.size() - 1) + " bytes follow");
        }
        // Keeps the unsigned subtraction for the data length below from wrapping. An S1 record
        // needs a count of at least 3, which leaves its data empty.
        if (count < static_cast<std::size_t>(addressBytes) + 1) {
            Refuse(file, line, "record too short for its address");
        }
        // The last byte is the stored checksum, so it is left out of the sum; the count byte is
        // included.
        const std::uint8_t wanted =
            Checksum(std::span<const std::uint8_t>(bytes).first(bytes.size() - 1));
        if (bytes.back() != wanted) {
            Refuse(file, line,
                   "checksum " + UpperHex(bytes.back(), 2) + ", should be " + UpperHex(wanted, 2));
        }
        std::uint32_t adr = 0;
        for (int i = 0; i < addressBytes; ++i)
            adr = adr << 8 | bytes[static_cast<std::size_t>(1 + i)];
        const auto data = std::span<const std::uint8_t>(bytes).subspan(
            static_cast<std::size_t>(1 + addressBytes), count - 1 - addressBytes);
        switch (type) {
        case '0':
            return true; // a header: a name or a comment, nothing for the chip
        case '1':
        case '2':
        case '3':
            // Counts records, not bytes, so a data record without data counts as well; the S5 or
            // S6 check depends on that.
            ++dataRecords;
            // The address is widened to 64 bits so that an S3 record running past 0xFFFFFFFF goes
            // on to 0x100000000 and is refused by the capacity check instead of wrapping to 0.
            for (std::size_t i = 0; i < data.size(); ++i)
                PlaceRecordByte(image, std::uint64_t{adr} + i, data[i], capacity, file, line);
            return true;
        case '5':
        case '6':
            if (!data.empty()) Refuse(file, line, "a count record holds no data");
            // `adr` holds the count here. It is compared with the data records read so far, so the
            // record must stand after all those it counts.
            if (adr != dataRecords) {
                Refuse(file, line,
                       "the count record says " + std::to_string(adr) + " data records, " +
                           std::to_string(dataRecords) + " came before it");
            }
            return true;
        default: // '7', '8', '9'
            if (!data.empty()) Refuse(file, line, "a termination record holds no data");
            endLine = line;
            return true; // read on only to refuse data after the termination
        }
    });
    // Many tools end a file without a termination record when no start address is known, so
    // a missing one is no fault; the count record, where there is one, catches a cut file.
    return image;
}

std::string SRecordRangeProblem(std::uint32_t start, std::uint32_t length, ImageFormat kind) {
    // In 64 bits, since start + length can be 0x100000000. For choosing the address size it is
    // capped to 32 bits, where a plain cast would turn that end into 0.
    const std::uint64_t end = std::uint64_t{start} + length;
    const int addressBytes = KindAddressBytes(
        static_cast<std::uint32_t>(std::min<std::uint64_t>(end, 0xFFFFFFFF)), kind);
    // For S19, a range from 0xFFF0 of 0x10 bytes ends at 0x10000 and fits; one of 0x20 bytes ends
    // at 0x10010 and is refused. Four address bytes need no test here.
    if (addressBytes < 4 && end > (std::uint64_t{1} << (8 * addressBytes))) {
        return "an " + std::string(FormatName(kind)) + " file holds addresses up to " +
               UpperHex((1u << (8 * addressBytes)) - 1, 2 * addressBytes) + ", the range ends at " +
               UpperHex(static_cast<std::uint32_t>(end - 1), 4) + ": name it .srec or .s28";
    }
    return {};
}

std::string WriteSRecord(std::uint32_t start, std::span<const std::uint8_t> bytes,
                         ImageFormat kind) {
    const auto length = static_cast<std::uint32_t>(bytes.size());
    if (const std::string problem = SRecordRangeProblem(start, length, kind); !problem.empty()) {
        throw ImageError(problem);
    }
    const int addressBytes = KindAddressBytes(start + length, kind);
    // Two address bytes give '1' and '9' for the data and end types, three give '2' and '8', four
    // give '3' and '7'.
    const char dataType = static_cast<char>('0' + addressBytes - 1); // S1, S2, S3
    const char endType = static_cast<char>('0' + 11 - addressBytes); // S9, S8, S7
    std::string out;
    const auto* header = reinterpret_cast<const std::uint8_t*>(kHeaderText.data());
    AppendRecord(out, '0', 2, 0, std::span<const std::uint8_t>(header, kHeaderText.size()));
    std::uint32_t records = 0;
    // The last record takes what is left: 20 bytes make records of 16 and 4. An empty range writes
    // no data record and a count of 0.
    for (std::size_t i = 0; i < bytes.size(); i += kRecordBytes) {
        const std::size_t n = std::min(kRecordBytes, bytes.size() - i);
        AppendRecord(out, dataType, addressBytes, start + static_cast<std::uint32_t>(i),
                     bytes.subspan(i, n));
        ++records;
    }
    // S5 has two bytes for the count, so 65535 records (1048560 bytes) is its limit; longer images
    // need the three bytes of S6.
    if (records <= 0xFFFF) {
        AppendRecord(out, '5', 2, records, {});
    } else {
        AppendRecord(out, '6', 3, records, {});
    }
    // Must come last: ReadSRecord refuses data after it and ignores a count record there.
    AppendRecord(out, endType, addressBytes, 0, {});
    return out;
}

} // namespace kestrin::eeprom
