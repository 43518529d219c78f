#include "eeprom/TransferPlan.h"

#include <algorithm>

namespace kestrin::eeprom {

namespace {

/// Pieces of at most `unit` bytes that end on multiples of `unit`.
std::vector<TransferPiece> SplitAligned(std::uint32_t unit, std::uint32_t start,
                                        std::uint32_t length) {
    std::vector<TransferPiece> pieces;
    const std::uint64_t end = std::uint64_t{start} + length;
    for (std::uint64_t adr = start; adr < end;) {
        const std::uint64_t boundary = (adr / unit + 1) * unit;
        const std::uint64_t pieceEnd = std::min(boundary, end);
        pieces.push_back(
            {static_cast<std::uint32_t>(adr), static_cast<std::uint32_t>(pieceEnd - adr)});
        adr = pieceEnd;
    }
    return pieces;
}

} // namespace

std::vector<TransferPiece> SplitWrites(const chips::ChipInfo& chip, std::uint32_t start,
                                       std::uint32_t length) {
    // A page never spans two blocks (no page is larger than a block), so the page bound is
    // the only one a write has to keep.
    return SplitAligned(chip.pageSize, start, length);
}

std::vector<TransferPiece> SplitReads(const chips::ChipInfo& chip, std::uint32_t start,
                                      std::uint32_t length) {
    // kReadChunk divides every block size (256 bytes and up), except the 24C01's single
    // 128-byte block, which is smaller than a chunk anyway.
    return SplitAligned(std::min(kReadChunk, chip.BlockSize()), start, length);
}

} // namespace kestrin::eeprom
