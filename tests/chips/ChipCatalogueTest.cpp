// What the parts are: the catalogue by name.
#include "chips/ChipCatalogue.h"

#include <gtest/gtest.h>

namespace kestrin::chips {
namespace {

TEST(ChipCatalogue, KnowsEveryPartByNameWithoutCase) {
    const ChipInfo* big = FindChip("24c1024");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->size, 131072u);
    EXPECT_EQ(big->pageSize, 256);
    EXPECT_EQ(big->wordAddressBytes, 2);
    EXPECT_EQ(big->BlockBits(), 0x02);
    EXPECT_EQ(FindChip("24C16")->BlockBits(), 0x0E);
    EXPECT_EQ(FindChip("24C2"), nullptr);
    EXPECT_EQ(Chips().size(), 11u);
}

} // namespace
} // namespace kestrin::chips
