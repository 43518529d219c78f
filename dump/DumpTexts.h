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

inline constexpr const char* kDumpCaption = "Hex Dump for IIC-EEPROMs ";
inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kInvalidInputText = "Invalid size or address selected.";
inline constexpr const char* kImageFilter = "Binary files [*.bin]|*.bin|All files [*.*]|*.*";
inline constexpr const char* kImageExtension = "bin";
inline constexpr const char* kOpenTitle = "Open binary file";
inline constexpr const char* kSaveTitle = "Save binary file";

} // namespace kestrin::dump
