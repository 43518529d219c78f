#pragma once
// How a range of a chip is cut into bus transfers: page writes that never cross a page, and
// sequential reads short enough to keep progress and cancel responsive that never cross a block
// of the device address.

#include "chips/ChipCatalogue.h"

#include <cstdint>
#include <vector>

namespace kestrin::eeprom {

/// One transfer: `length` bytes from chip address `adr`.
struct TransferPiece {
    std::uint32_t adr = 0;
    std::uint32_t length = 0;
    bool operator==(const TransferPiece&) const = default;
};

/// The most bytes one sequential read transfers.
inline constexpr std::uint32_t kReadChunk = 256;

/// Page writes for `length` bytes from `start`: a partial first page when `start` is not on a
/// page boundary, a partial last page when the end is not, whole pages between.
std::vector<TransferPiece> SplitWrites(const chips::ChipInfo& chip, std::uint32_t start,
                                       std::uint32_t length);

/// Sequential reads for `length` bytes from `start`: at most kReadChunk bytes each, none
/// across a block of the device address (where the word address would wrap).
std::vector<TransferPiece> SplitReads(const chips::ChipInfo& chip, std::uint32_t start,
                                      std::uint32_t length);

} // namespace kestrin::eeprom
