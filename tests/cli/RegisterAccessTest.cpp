// `get` and `set` as i2cget and i2cset reach a register, and the numbers they take.
#include "cli/RegisterAccess.h"
#include "cli/I2cToolsNumbers.h"
#include "support/MessageDirections.h"

#include <gtest/gtest.h>

#include <stdexcept>

using kestrin::bus::I2cMessage;
using kestrin::cli::DataMode;
using kestrin::cli::FormatGetResult;
using kestrin::cli::GetMessages;
using kestrin::cli::ParseBoundedNumber;
using kestrin::cli::ParseChipAddress;
using kestrin::cli::ParseCNumber;
using kestrin::cli::ParseDataMode;
using kestrin::cli::SetMessages;
using kestrin::testing::R;
using kestrin::testing::W;

namespace {

// No value in `expected` means that the text must be refused. 0 is a valid result, so it could not
// stand for a refusal.
struct NumberCase {
    const char* text;
    std::optional<std::uint64_t> expected;
};

// GoogleTest finds this overload through the type's namespace and uses it in failure reports. The
// quotes make the blank in ' 1' or '1 ' visible, and the empty text too.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << "'" << c.text << "'";
}

class CNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(CNumbers, ReadAsCWritesThem) {
    EXPECT_EQ(ParseCNumber(GetParam().text), GetParam().expected);
}

// 0120 is octal in the text and in the literal alike, and means 80. "08" starts as octal but 8 is
// no octal digit, and "0x" is a prefix without digits. A leading blank or sign is refused here,
// though strtoull would accept it.
INSTANTIATE_TEST_SUITE_P(
    Table, CNumbers,
    ::testing::Values(NumberCase{"0x50", 0x50}, NumberCase{"0X5a", 0x5A}, NumberCase{"80", 80},
                      NumberCase{"0120", 0120}, NumberCase{"0", 0}, NumberCase{"00", 0},
                      NumberCase{"08", std::nullopt}, NumberCase{"0x", std::nullopt},
                      NumberCase{"", std::nullopt}, NumberCase{"-1", std::nullopt},
                      NumberCase{" 1", std::nullopt}, NumberCase{"1 ", std::nullopt},
                      NumberCase{"a0", std::nullopt}, NumberCase{"0xffffffff", 0xFFFFFFFF},
                      // Far too large saturates, so that no range check can be fooled by a wrap.
                      NumberCase{"0x10000000000000050", kestrin::cli::kNumberTooLarge}));

// Both sides of the edges are tested: 0x08 and 0x77 pass, 0x07 and 0x78 do not; with `true` the
// range is 0x00 to 0x7f, so 0x80 fails. The long number, cut to 64 bits, would be 0x50, a valid
// chip. "A0" fails because hex needs its 0x.
TEST(ChipAddress, SevenBitsInsideTheRegularRangeUnlessAllAreAllowed) {
    EXPECT_EQ(ParseChipAddress("0x50", false), 0x50);
    EXPECT_EQ(ParseChipAddress("0x08", false), 0x08);
    EXPECT_EQ(ParseChipAddress("0x77", false), 0x77);
    EXPECT_EQ(ParseChipAddress("0x00", true), 0x00);
    EXPECT_EQ(ParseChipAddress("0x7f", true), 0x7F);
    EXPECT_THROW(ParseChipAddress("0x07", false), std::invalid_argument);
    EXPECT_THROW(ParseChipAddress("0x78", false), std::invalid_argument);
    EXPECT_THROW(ParseChipAddress("0x80", true), std::invalid_argument);
    EXPECT_THROW(ParseChipAddress("0x10000000000000050", true), std::invalid_argument);
    EXPECT_THROW(ParseChipAddress("A0", true), std::invalid_argument);
}

TEST(RegisterValues, AreBoundedByTheirMode) {
    EXPECT_EQ(ParseBoundedNumber("0xff", 0xFF, "value"), 0xFFu);
    EXPECT_EQ(ParseBoundedNumber("0xffff", 0xFFFF, "value"), 0xFFFFu);
    try {
        // One above the limit must throw. The message quotes the text as it was given and prints
        // the limit in hex.
        ParseBoundedNumber("0x100", 0xFF, "value");
        FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "value '0x100' is not a number from 0x00 to 0xff");
    }
    EXPECT_THROW(ParseBoundedNumber("0x10000", 0xFFFF, "value"), std::invalid_argument);
    EXPECT_EQ(ParseDataMode(std::nullopt), DataMode::Byte);
    EXPECT_EQ(ParseDataMode("b"), DataMode::Byte);
    EXPECT_EQ(ParseDataMode("w"), DataMode::Word);
    EXPECT_THROW(ParseDataMode("i"), std::invalid_argument);
    // The mode is matched as a whole: "bp" begins with a valid b and is still refused.
    EXPECT_THROW(ParseDataMode("bp"), std::invalid_argument);
}

TEST(GetAndSet, SendTheRegisterThenTheDataLowByteFirst) {
    // Without a register there is no write message, just the read. The parentheses around the
    // expected vector keep the macro from splitting its argument at the commas inside the braces.
    EXPECT_EQ(GetMessages(0x50, std::nullopt, DataMode::Byte),
              (std::vector<I2cMessage>{{R, 0x50, {0}}}));
    EXPECT_EQ(GetMessages(0x48, 0x00, DataMode::Byte),
              (std::vector<I2cMessage>{{W, 0x48, {0x00}}, {R, 0x48, {0}}}));
    EXPECT_EQ(GetMessages(0x48, 0x02, DataMode::Word),
              (std::vector<I2cMessage>{{W, 0x48, {0x02}}, {R, 0x48, {0, 0}}}));
    EXPECT_EQ(SetMessages(0x50, 0x10, 0x42, DataMode::Byte),
              (std::vector<I2cMessage>{{W, 0x50, {0x10, 0x42}}}));
    // 0x5000 follows the register number as 0x00, then 0x50.
    EXPECT_EQ(SetMessages(0x48, 0x02, 0x5000, DataMode::Word),
              (std::vector<I2cMessage>{{W, 0x48, {0x02, 0x00, 0x50}}}));
    // No value: the short write, the register number alone.
    EXPECT_EQ(SetMessages(0x50, 0x30, std::nullopt, DataMode::Byte),
              (std::vector<I2cMessage>{{W, 0x50, {0x30}}}));
}

TEST(GetAndSet, PrintTheValueAsI2cgetDoes) {
    EXPECT_EQ(FormatGetResult({{R, 0x50, {0x0A}}}, DataMode::Byte), "0x0a");
    // The value comes from the read message, not from the write before it, and 0x19 0x80 joins low
    // byte first to 0x8019.
    EXPECT_EQ(FormatGetResult({{W, 0x48, {0}}, {R, 0x48, {0x19, 0x80}}}, DataMode::Word), "0x8019");
}

} // namespace
