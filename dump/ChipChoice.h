#pragma once
// The dump window's Chip box without its pixels: what each entry is, what choosing one sets,
// and how the choice is kept in the settings.

#include "chips/ChipCatalogue.h"
#include "eeprom/EepromAccess.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::dump {

/// The box's first entry: no chip, the window works byte by byte as it always did.
inline constexpr const char* kNoChipText = "none";

/// "none", then every part of the catalogue, smallest first.
std::vector<std::string> ChipBoxItems();

/// The chip of a box entry or a stored name (case ignored); nullptr for "none", an empty text
/// or a name the catalogue does not know.
const chips::ChipInfo* ChipFromName(std::string_view name);

/// The Bytes a chip sets: its size, at most what the grid can show.
std::int32_t DumpSizeFor(const chips::ChipInfo& chip);
/// The address type a chip takes its word address by.
eeprom::AddressType AddressTypeFor(const chips::ChipInfo& chip);

} // namespace kestrin::dump
