/*
 * Holds only compile-time constants: the settings section with its keys and defaults, the captions
 * and messages, and the file dialogs' filters. A filter alternates names and patterns, separated
 * by '|'.
 */
#pragma once
// The dump window's settings keys and the texts it shows, in one place for code and tests.

namespace kestrin::dump {

inline constexpr const char* kDumpSection = "Hexdump";
inline constexpr const char* kSizeKey = "Size";
inline constexpr const char* kAdrKey = "Adr";
inline constexpr const char* kTypeKey = "Type";
inline constexpr const char* kDefaultSize = "128";
inline constexpr const char* kDefaultAdr = "A0";
inline constexpr int kDefaultType = 0;

// The trailing space is part of the constant; the progress dialog trims it before use.
inline constexpr const char* kDumpCaption = "Hex Dump for IIC-EEPROMs ";
inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kInvalidInputText = "Invalid size or address selected.";
// Each name repeats its patterns in brackets exactly as FilterNamesShowPatterns looks for them.
// Changing one side only makes the dialog show Qt's pattern list as well.
inline constexpr const char* kImageFilter = "Binary files [*.bin]|*.bin|All files [*.*]|*.*";
inline constexpr const char* kImageExtension = "bin";
inline constexpr const char* kOpenTitle = "Open binary file";
inline constexpr const char* kSaveTitle = "Save binary file";

// With a chip chosen in the Chip box.
inline constexpr const char* kChipKey = "Chip";
// The first entry joins the patterns of the three after it, so a new extension belongs there too,
// in the name and in the patterns.
inline constexpr const char* kChipImageFilter =
    "Image files [*.bin;*.hex;*.ihx;*.s19;*.s28;*.s37;*.srec;*.mot]|"
    "*.bin;*.hex;*.ihx;*.s19;*.s28;*.s37;*.srec;*.mot|Binary files [*.bin]|*.bin|"
    "Intel HEX files [*.hex;*.ihx]|*.hex;*.ihx|"
    "S-record files [*.s19;*.s28;*.s37;*.srec;*.mot]|*.s19;*.s28;*.s37;*.srec;*.mot|"
    "All files [*.*]|*.*";
inline constexpr const char* kOpenImageTitle = "Open image file";
inline constexpr const char* kSaveImageTitle = "Save image file";
inline constexpr const char* kVerifyImageTitle = "Verify with image file";

} // namespace kestrin::dump
