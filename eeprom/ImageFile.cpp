#include "eeprom/ImageFile.h"

#include "eeprom/ImageError.h"
#include "eeprom/IntelHex.h"
#include "eeprom/SRecord.h"
#include "platform/AtomicFile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace kestrin::eeprom {

namespace {

// The largest image, a 24C1024 as S-records, is well under a megabyte; anything far larger is
// not an EEPROM image and is not read into memory.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

std::string Quoted(const std::filesystem::path& file) {
    return "\"" + file.string() + "\"";
}

} // namespace

ImageBytes ReadImageFile(const std::filesystem::path& file, ImageFormat format,
                         std::uint32_t capacity) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
        throw ImageError("Cannot read file " + Quoted(file) + ": it is a folder");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ImageError("Cannot open file " + Quoted(file) + ": " + std::strerror(errno));
    const auto size = std::filesystem::file_size(file, error);
    if (!error && size > kMaxFileBytes) {
        throw ImageError("Cannot use file " + Quoted(file) + ": " + std::to_string(size) +
                         " bytes is far too large for an EEPROM image");
    }
    // Read with the limit also where the size was unknown: a device or a pipe may never end.
    std::string text;
    std::array<char, 1 << 16> buffer{};
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxFileBytes) {
            throw ImageError("Cannot use file " + Quoted(file) + ": more than " +
                             std::to_string(kMaxFileBytes) +
                             " bytes is far too large for an EEPROM image");
        }
    }
    if (in.bad()) throw ImageError("Cannot read file " + Quoted(file));

    const std::string name = file.string();
    switch (format) {
    case ImageFormat::IntelHex:
        return ReadIntelHex(text, name, capacity);
    case ImageFormat::Binary:
        break;
    default:
        return ReadSRecord(text, name, capacity);
    }
    ImageBytes image;
    image.bytes.assign(text.begin(), text.end());
    image.given.assign(image.bytes.size(), true);
    return image;
}

std::string FormatImage(ImageFormat format, std::uint32_t start,
                        std::span<const std::uint8_t> bytes) {
    switch (format) {
    case ImageFormat::Binary:
        return std::string(bytes.begin(), bytes.end());
    case ImageFormat::IntelHex:
        return WriteIntelHex(start, bytes);
    default:
        return WriteSRecord(start, bytes, format);
    }
}

std::string ImageRangeProblem(ImageFormat format, std::uint32_t start, std::uint32_t length) {
    // A raw or HEX image holds any chip's addresses; an S-record kind may be too narrow.
    return IsSRecord(format) ? SRecordRangeProblem(start, length, format) : std::string();
}

ImageFileOut::ImageFileOut(const std::filesystem::path& file) : file_(file) {
    try {
        out_ = std::make_unique<platform::AtomicFile>(file);
    } catch (const platform::AtomicFileError& e) {
        throw ImageError("Cannot write file " + Quoted(file) + ": " + e.what());
    }
}

ImageFileOut::~ImageFileOut() = default;

void ImageFileOut::Write(ImageFormat format, std::uint32_t start,
                         std::span<const std::uint8_t> bytes) {
    const std::string contents = FormatImage(format, start, bytes);
    try {
        out_->Write(contents);
        out_->Commit();
    } catch (const platform::AtomicFileError& e) {
        throw ImageError("Cannot write file " + Quoted(file_) + ": " + e.what());
    }
}

void WriteImageFile(const std::filesystem::path& file, ImageFormat format, std::uint32_t start,
                    std::span<const std::uint8_t> bytes) {
    const std::string contents = FormatImage(format, start, bytes);
    if (const auto failure = platform::WriteFileAtomically(file, contents)) {
        throw ImageError("Cannot write file " + Quoted(file) + ": " + *failure);
    }
}

} // namespace kestrin::eeprom
