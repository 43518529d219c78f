#include "eeprom/ImageFormat.h"

#include "eeprom/ImageError.h"

#include <array>
#include <utility>

namespace kestrin::eeprom {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

constexpr std::array<std::pair<std::string_view, ImageFormat>, 7> kNames{{
    {"bin", ImageFormat::Binary},
    {"hex", ImageFormat::IntelHex},
    {"ihex", ImageFormat::IntelHex},
    {"srec", ImageFormat::SRecord},
    {"s19", ImageFormat::S19},
    {"s28", ImageFormat::S28},
    {"s37", ImageFormat::S37},
}};

constexpr std::array<std::pair<std::string_view, ImageFormat>, 8> kExtensions{{
    {".bin", ImageFormat::Binary},
    {".hex", ImageFormat::IntelHex},
    {".ihx", ImageFormat::IntelHex},
    {".s19", ImageFormat::S19},
    {".s28", ImageFormat::S28},
    {".s37", ImageFormat::S37},
    {".srec", ImageFormat::SRecord},
    {".mot", ImageFormat::SRecord},
}};

} // namespace

std::optional<ImageFormat> FormatFromName(std::string_view name) {
    const std::string lower = Lower(name);
    for (const auto& [text, format] : kNames) {
        if (lower == text) return format;
    }
    return std::nullopt;
}

std::optional<ImageFormat> FormatFromExtension(const std::filesystem::path& file) {
    const std::string extension = Lower(file.extension().string());
    for (const auto& [text, format] : kExtensions) {
        if (extension == text) return format;
    }
    return std::nullopt;
}

ImageFormat ChooseFormat(const std::filesystem::path& file, std::string_view option) {
    if (!option.empty()) {
        if (const auto format = FormatFromName(option)) return *format;
        throw ImageError("unknown image format '" + std::string(option) +
                         "': give bin, hex, srec, s19, s28 or s37");
    }
    if (const auto format = FormatFromExtension(file)) return *format;
    // Guessing would write a text file's characters into the chip as if they were data.
    throw ImageError("cannot tell the format of \"" + file.string() +
                     "\" from its extension: name it .bin, .hex or .srec, or give --format");
}

bool IsSRecord(ImageFormat format) {
    return format == ImageFormat::SRecord || format == ImageFormat::S19 ||
           format == ImageFormat::S28 || format == ImageFormat::S37;
}

std::string_view FormatName(ImageFormat format) {
    for (const auto& [text, f] : kNames) {
        if (f == format) return text;
    }
    return "bin";
}

} // namespace kestrin::eeprom
