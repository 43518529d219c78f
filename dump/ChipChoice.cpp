/*
 * Translates catalogue chips into what the dump window works with: box entries, a byte count and
 * an address type.
 */
#include "dump/ChipChoice.h"

#include "eeprom/AccessNumbers.h"

#include <algorithm>

namespace kestrin::dump {

std::vector<std::string> ChipBoxItems() {
    std::vector<std::string> items{kNoChipText};
    for (const chips::ChipInfo& chip : chips::Chips())
        items.emplace_back(chip.name);
    return items;
}

const chips::ChipInfo* ChipFromName(std::string_view name) {
    return chips::FindChip(name);
}

std::int32_t DumpSizeFor(const chips::ChipInfo& chip) {
    // Capped before the cast, so that the limit is compared with the chip's unsigned size.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(chip.size, eeprom::kMaxDumpSize));
}

eeprom::AddressType AddressTypeFor(const chips::ChipInfo& chip) {
    // Any width other than one byte selects 16-bit addressing.
    return chip.wordAddressBytes == 1 ? eeprom::AddressType::Bits8 : eeprom::AddressType::Bits16;
}

} // namespace kestrin::dump
