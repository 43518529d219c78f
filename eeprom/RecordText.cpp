/*
 * Holds the steps a record-file reader needs: splitting text into trimmed lines, decoding hex
 * digits, placing a byte in the image and refusing bad input. Each failure goes through Refuse,
 * which throws with file and line, so the helpers return only on success.
 */
#include "eeprom/RecordText.h"

#include "platform/Conversion.h"

namespace kestrin::eeprom::detail {

namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Converted to unsigned first, since a plain char above 7F may be negative and would fail the
// range test wrongly.
std::string Shown(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) return std::string("'") + c + "'";
    return "byte " + platform::UpperHex(u, 2);
}

} // namespace

void ForEachRecord(std::string_view text,
                   const std::function<bool(int line, std::string_view record)>& record) {
    int line = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // Blank lines are counted before being skipped, so that errors give the line's number in
        // the file.
        ++line;
        std::size_t end = text.find('\n', at);
        // A last line without a newline is still handed on; `at` then passes the end and the loop
        // stops.
        if (end == std::string_view::npos) end = text.size();
        std::string_view body = text.substr(at, end - at);
        at = end + 1;
        while (!body.empty() && Blank(body.front()))
            body.remove_prefix(1);
        while (!body.empty() && Blank(body.back()))
            body.remove_suffix(1);
        if (body.empty()) continue;
        if (!record(line, body)) return;
    }
}

std::vector<std::uint8_t> RecordBytes(std::string_view digits, const std::string& file, int line) {
    // All characters are checked before any is decoded, so the negative value for a bad digit
    // never enters the sum below.
    for (char c : digits) {
        if (platform::HexDigitValue(c) < 0) Refuse(file, line, Shown(c) + " is not a hex digit");
    }
    if (digits.size() % 2 != 0) Refuse(file, line, "odd number of hex digits");
    std::vector<std::uint8_t> bytes(digits.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The first digit is the high half: "41" gives 4 * 16 + 1 = 0x41.
        bytes[i] = static_cast<std::uint8_t>(platform::HexDigitValue(digits[2 * i]) * 16 +
                                             platform::HexDigitValue(digits[2 * i + 1]));
    }
    return bytes;
}

void PlaceRecordByte(ImageBytes& image, std::uint64_t adr, std::uint8_t value,
                     std::uint32_t capacity, const std::string& file, int line) {
    // Compared in 64 bits, before narrowing could turn a huge address into a small one.
    if (adr >= capacity) {
        Refuse(file, line,
               "address " + platform::UpperHex(static_cast<std::uint32_t>(adr), 4) +
                   " is past the chip's end (" + std::to_string(capacity) + " bytes)");
    }
    const auto a = static_cast<std::uint32_t>(adr);
    // Repeating the same value is allowed: 41 twice at 0010 passes, 41 and then 42 is refused.
    if (image.Given(a) && image.bytes[a] != value) {
        Refuse(file, line, "address " + platform::UpperHex(a, 4) + " is given twice");
    }
    image.Set(a, value);
}

void Refuse(const std::string& file, int line, const std::string& reason) {
    throw ImageError(file + ":" + std::to_string(line) + ": " + reason);
}

} // namespace kestrin::eeprom::detail
