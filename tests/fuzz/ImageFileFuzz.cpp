// The Intel HEX and S-record readers on any text, and their writers on any bytes. A text is
// either refused with an error that names the file, in printable text, or read into bytes
// inside the chip; what was read, written out again in either format, reads back the same. Any
// bytes written from any start read back as they were, or the writer refuses the range.

#include "FuzzCheck.h"

#include "eeprom/ImageError.h"
#include "eeprom/IntelHex.h"
#include "eeprom/SRecord.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

using kestrin::eeprom::ImageBytes;
using kestrin::eeprom::ImageError;
using kestrin::eeprom::ImageFormat;
using kestrin::fuzz::Require;

const std::string kFile = "fuzz.img";

// A 24C02, the largest 16-bit chip, and the 24C1024, whose bytes need more than 16 bits.
constexpr std::array<std::uint32_t, 3> kCapacities{256, 0x10000, 0x20000};

constexpr std::array<ImageFormat, 4> kSRecordKinds{ImageFormat::SRecord, ImageFormat::S19,
                                                   ImageFormat::S28, ImageFormat::S37};

bool Printable(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

void RequireNamedError(const ImageError& e) {
    const std::string what = e.what();
    Require(what.rfind(kFile, 0) == 0, "the error starts with the file's name");
    Require(Printable(what), "the error holds no control character");
}

ImageBytes Read(bool hex, const std::string& text, std::uint32_t capacity) {
    return hex ? kestrin::eeprom::ReadIntelHex(text, kFile, capacity)
               : kestrin::eeprom::ReadSRecord(text, kFile, capacity);
}

/// `bytes` written from `start` in the format, read back: exactly those bytes at exactly
/// those addresses, or a refusal of the range by the writer.
void RoundTrip(ImageFormat format, std::uint32_t start, std::span<const std::uint8_t> bytes,
               std::uint32_t capacity) {
    const bool hex = format == ImageFormat::IntelHex;
    std::string text;
    try {
        text = hex ? kestrin::eeprom::WriteIntelHex(start, bytes)
                   : kestrin::eeprom::WriteSRecord(start, bytes, format);
    } catch (const ImageError&) {
        Require(!hex, "every range fits Intel HEX");
        Require(!kestrin::eeprom::SRecordRangeProblem(
                     start, static_cast<std::uint32_t>(bytes.size()), format)
                     .empty(),
                "the writer refuses only a range its check names");
        return;
    }
    if (!hex) {
        Require(kestrin::eeprom::SRecordRangeProblem(
                    start, static_cast<std::uint32_t>(bytes.size()), format)
                    .empty(),
                "a range the check refuses is not written");
    }
    ImageBytes back;
    try {
        back = Read(hex, text, capacity);
    } catch (const ImageError& e) {
        Require(false, std::string("a written image reads back: ") + e.what());
    }
    Require(back.bytes.size() == back.given.size(), "every byte has its given mark");
    std::size_t given = 0;
    for (std::size_t adr = 0; adr < back.given.size(); ++adr) {
        if (!back.given[adr]) continue;
        ++given;
        Require(adr >= start && adr - start < bytes.size(), "nothing is read outside the range");
        Require(back.bytes[adr] == bytes[adr - start], "every byte reads back as written");
    }
    Require(given == bytes.size(), "every written byte is read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kestrin::fuzz::Input input(data, size);
    const std::uint8_t choice = input.Byte();
    const std::uint32_t capacity = kCapacities[(choice >> 2) % kCapacities.size()];

    if ((choice & 2) != 0) {
        // Bytes of the input written from a start inside the chip, in one of the formats.
        const std::uint32_t start = input.Word() % capacity;
        const std::string_view rest = input.Rest();
        const std::size_t length = std::min<std::size_t>(rest.size(), capacity - start);
        const std::vector<std::uint8_t> bytes(rest.begin(),
                                              rest.begin() + static_cast<std::ptrdiff_t>(length));
        if (bytes.empty()) return 0;
        const ImageFormat format =
            (choice & 1) != 0 ? ImageFormat::IntelHex : kSRecordKinds[(choice >> 4) % 4];
        RoundTrip(format, start, bytes, capacity);
        return 0;
    }

    // A text read as the format the low bit names.
    const bool hex = (choice & 1) != 0;
    const std::string text(input.Rest());
    ImageBytes image;
    try {
        image = Read(hex, text, capacity);
    } catch (const ImageError& e) {
        RequireNamedError(e);
        return 0;
    } catch (const std::exception& e) {
        Require(false, std::string("only the image error escapes: ") + e.what());
    }
    Require(image.bytes.size() == image.given.size(), "every byte has its given mark");
    Require(image.bytes.size() <= capacity, "nothing is read past the chip");

    // Each run of given bytes, written out again in both formats, reads back the same.
    std::size_t runs = 0;
    for (std::size_t from = 0; from < image.given.size() && runs < 4;) {
        if (!image.given[from]) {
            ++from;
            continue;
        }
        std::size_t to = from;
        while (to < image.given.size() && image.given[to])
            ++to;
        const std::span<const std::uint8_t> run(image.bytes.data() + from, to - from);
        RoundTrip(ImageFormat::IntelHex, static_cast<std::uint32_t>(from), run, capacity);
        RoundTrip(ImageFormat::SRecord, static_cast<std::uint32_t>(from), run, capacity);
        ++runs;
        from = to;
    }
    return 0;
}
