#pragma once
// The image file formats and how a file's name or a format option picks one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin::eeprom {

enum class ImageFormat {
    Binary,   ///< raw bytes, byte i at the range's address i
    IntelHex, ///< Intel HEX, records 00, 01, 02, 04 (03 and 05 read and ignored)
    SRecord,  ///< Motorola S-records, the smallest address size that holds the range
    S19,      ///< S-records with 16-bit addresses (S1, S9)
    S28,      ///< 24-bit addresses (S2, S8)
    S37,      ///< 32-bit addresses (S3, S7)
};

/// "bin", "hex" (or "ihex"), "srec", "s19", "s28", "s37", case ignored.
std::optional<ImageFormat> FormatFromName(std::string_view name);
/// .bin, .hex/.ihx, .s19/.s28/.s37, .srec/.mot; nothing for any other extension.
std::optional<ImageFormat> FormatFromExtension(const std::filesystem::path& file);
/// The option's format when one is given, else the extension's; throws ImageError naming the
/// file when neither tells.
ImageFormat ChooseFormat(const std::filesystem::path& file, std::string_view option);

bool IsSRecord(ImageFormat format);
/// The name a user types for it: "bin", "hex", "srec", "s19", ...
std::string_view FormatName(ImageFormat format);

} // namespace kestrin::eeprom
