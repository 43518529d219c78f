#pragma once
// The bench's EEPROM models take their geometry from the parts catalogue, so the bench and the
// programmer can never disagree about what a 24Cxx is.

#include "chips/ChipCatalogue.h"

#include <span>
#include <string_view>

namespace kestrin::sim {

using EepromModel = chips::ChipInfo;

/// Every model the bench knows, smallest first.
inline std::span<const EepromModel> EepromModels() {
    return chips::Chips();
}
/// The model of that name (case ignored), nullptr when there is none.
inline const EepromModel* FindEepromModel(std::string_view name) {
    return chips::FindChip(name);
}

} // namespace kestrin::sim
