// How ranges are cut into bus transfers: page writes that never cross a page, reads that never
// cross a block of the device address, and where each piece goes on the bus.
#include "eeprom/TransferPlan.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kestrin::eeprom {
namespace {

/// A piece with where it lands: the device address (A0 base) and the word address.
struct Expected {
    std::uint32_t adr;
    std::uint32_t length;
    // The base A0 with the block number in the bits above the read/write bit: address 0x7F0 of the
    // 24C16 lies in block 7, and 7 shifted left by one gives 0xAE.
    std::uint8_t deviceAdr;
    // The offset inside that block, so it starts again at 0 where the device address changes:
    // 0x100 on the 24C16, 0x10000 on the 24C1024.
    std::uint16_t wordAdr;
};

struct SplitCase {
    // Also the test's name in googletest, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    // Must be a name FindChip knows, since the test dereferences the result directly.
    const char* chip;
    bool write;
    std::uint32_t start;
    std::uint32_t length;
    // In transfer order: the test compares piece by piece, by index.
    std::vector<Expected> pieces;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SplitCase; without it a failing case would be printed as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name << ": " << (c.write ? "write " : "read ") << c.chip << " from " << c.start
        << " for " << c.length;
}

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, GivesThePiecesAndTheirBusAddresses) {
    const SplitCase& c = GetParam();
    const chips::ChipInfo& chip = *chips::FindChip(c.chip);
    const auto pieces =
        c.write ? SplitWrites(chip, c.start, c.length) : SplitReads(chip, c.start, c.length);
    // An ASSERT rather than an EXPECT: the loop indexes both lists by the same i, so a differing
    // count has to end the test here.
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        EXPECT_EQ(pieces[i].adr, c.pieces[i].adr);
        EXPECT_EQ(pieces[i].length, c.pieces[i].length);
        // Located from the address the split returned, not the expected one, so the bus address
        // checked is the one a transfer of this piece would start with.
        const chips::ChipLocation at = chips::Locate(chip, 0xA0, pieces[i].adr);
        EXPECT_EQ(at.deviceAdr, c.pieces[i].deviceAdr);
        EXPECT_EQ(at.wordAdr, c.pieces[i].wordAdr);
    }
}

// A first piece runs only up to the next boundary, and the rest follows in full pieces.
// BothUnaligned writes 36 bytes from 0x1E with 32-byte pages: 2 bytes reach 0x20, 32 fill the
// page, 2 remain. Reads ignore pages but end at multiples of 256: 300 bytes from 0x10 give 240 up
// to 0x100, then 60.
INSTANTIATE_TEST_SUITE_P(
    Pages, Split,
    ::testing::Values(
        SplitCase{"Aligned", "24C02", true, 0, 16, {{0, 8, 0xA0, 0}, {8, 8, 0xA0, 8}}},
        SplitCase{"UnalignedStart", "24C02", true, 5, 11, {{5, 3, 0xA0, 5}, {8, 8, 0xA0, 8}}},
        SplitCase{"UnalignedEnd",
                  "24C256",
                  true,
                  0x40,
                  70,
                  {{0x40, 64, 0xA0, 0x40}, {0x80, 6, 0xA0, 0x80}}},
        SplitCase{"BothUnaligned",
                  "24C32",
                  true,
                  0x1E,
                  36,
                  {{0x1E, 2, 0xA0, 0x1E}, {0x20, 32, 0xA0, 0x20}, {0x40, 2, 0xA0, 0x40}}},
        SplitCase{"ShorterThanAPage", "24C64", true, 0x43, 5, {{0x43, 5, 0xA0, 0x43}}},
        SplitCase{"AcrossABlock",
                  "24C16",
                  true,
                  0xF8,
                  16,
                  {{0xF8, 8, 0xA0, 0xF8}, {0x100, 8, 0xA2, 0x00}}},
        SplitCase{"LastBlockOf24C16", "24C16", true, 0x7F0, 16, {{0x7F0, 16, 0xAE, 0xF0}}},
        SplitCase{"BlockBitOf24C1024",
                  "24C1024",
                  true,
                  0xFF80,
                  0x100,
                  {{0xFF80, 0x80, 0xA0, 0xFF80}, {0x10000, 0x80, 0xA2, 0x0000}}},
        SplitCase{"LastByteOf24C256", "24C256", true, 0x7FFF, 1, {{0x7FFF, 1, 0xA0, 0x7FFF}}},
        SplitCase{"ReadChunks",
                  "24C256",
                  false,
                  0,
                  600,
                  {{0, 256, 0xA0, 0}, {256, 256, 0xA0, 256}, {512, 88, 0xA0, 512}}},
        SplitCase{"ReadUnalignedStart",
                  "24C512",
                  false,
                  0x10,
                  300,
                  {{0x10, 240, 0xA0, 0x10}, {0x100, 60, 0xA0, 0x100}}},
        SplitCase{"ReadAcrossABlock",
                  "24C16",
                  false,
                  0xF0,
                  32,
                  {{0xF0, 16, 0xA0, 0xF0}, {0x100, 16, 0xA2, 0x00}}},
        SplitCase{"ReadWhole24C01", "24C01", false, 0, 128, {{0, 128, 0xA0, 0}}},
        SplitCase{"ReadBlockBitOf24C1024",
                  "24C1024",
                  false,
                  0xFF00,
                  0x200,
                  {{0xFF00, 256, 0xA0, 0xFF00}, {0x10000, 256, 0xA2, 0x0000}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrin::eeprom
