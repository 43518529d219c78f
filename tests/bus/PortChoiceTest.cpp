// What a port text selects and what the settings keep for it.
#include "bus/PortChoice.h"
#include "platform/Conversion.h"

#include <gtest/gtest.h>

namespace kestrin::bus {
namespace {

struct PortCase {
    const char* name;
    const char* text;
    // Empty when the text names no LPT port and is read as a hexadecimal address instead.
    std::optional<TLptType> lpt;
    std::uint16_t address;
    // A text with a port name is stored as the bare name, so "LPT2 0278" keeps only LPT2 and not
    // the address listed beside it. An address is stored as typed: "10378" stays whole although
    // only its low 16 bits, 0x378, are used.
    const char* stored;
};

void PrintTo(const PortCase& c, std::ostream* os) {
    *os << c.name << ": '" << c.text << "'";
}

class PortTextTest : public ::testing::TestWithParam<PortCase> {};

// Names are looked for anywhere in the text and in port order, not text order, which is why "LPT3
// or LPT2" selects LPT2. The address is checked only where no name was found.
TEST_P(PortTextTest, SelectsAndStores) {
    const auto& c = GetParam();
    const PortChoice choice = ParsePortText(c.text);
    EXPECT_EQ(choice.lpt, c.lpt) << c.text;
    if (!c.lpt) {
        EXPECT_EQ(choice.address, c.address) << c.text;
    }
    EXPECT_EQ(PortChoiceToStore(c.text), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PortTextTest,
    ::testing::Values(PortCase{"Name", "LPT1", TLptType::tlLPT1, 0, "LPT1"},
                      PortCase{"ListItem", "LPT2 0278", TLptType::tlLPT2, 0, "LPT2"},
                      PortCase{"NameInsideText", "my LPT4 port", TLptType::tlLPT4, 0, "LPT4"},
                      PortCase{"FirstNameInOrderWins", "LPT3 or LPT2", TLptType::tlLPT2, 0, "LPT2"},
                      PortCase{"HexAddress", "378", std::nullopt, 0x378, "378"},
                      PortCase{"LowerCaseHex", "3bc", std::nullopt, 0x3BC, "3bc"},
                      PortCase{"Low16BitsOnly", "10378", std::nullopt, 0x378, "10378"},
                      PortCase{"EmptyIsNoPort", "", std::nullopt, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Name matching is case-sensitive, so "lpt1" falls through to the hexadecimal conversion and fails
// there. The error quotes the text with "$0" put in front of it.
TEST(PortTextErrors, ALowerCaseNameIsNoHexNumber) {
    for (const char* text : {"lpt1", "LPT", "0x378", "37 8"}) {
        try {
            ParsePortText(text);
            // Reached only when no exception was thrown; the loop still goes on to the remaining
            // texts.
            ADD_FAILURE() << text << " was accepted";
        } catch (const platform::ConversionError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "'$0" + std::string(text) + "' is not a valid integer value");
        }
    }
}

// The index counts from 0, so 3 gives LPT4, and short addresses are padded to four digits.
TEST(PortListItemTextTest, NameBlankAndFourDigits) {
    EXPECT_EQ(PortListItemText(0, 0x378), "LPT1 0378");
    EXPECT_EQ(PortListItemText(3, 0xBC), "LPT4 00BC");
}

// Address 0 means that there is no port: a named one is then reported as not present, a typed one
// as none.
TEST(PortInUseTextTest, NamesTheListedPortTheTypedAddressOrNone) {
    EXPECT_EQ(PortInUseText(TLptType::tlLPT1, 0x378), "port in use: LPT1 0378");
    EXPECT_EQ(PortInUseText(TLptType::tlLPT2, 0x278), "port in use: LPT2 0278");
    EXPECT_EQ(PortInUseText(TLptType::tlLPT3, 0), "port in use: LPT3, not present");
    EXPECT_EQ(PortInUseText(TLptType::tlUserDefined, 0x278), "port in use: 0278");
    EXPECT_EQ(PortInUseText(TLptType::tlUserDefined, 0), "port in use: none");
    // A typed address above 7FFF comes as a negative 16-bit value.
    EXPECT_EQ(PortInUseText(TLptType::tlUserDefined, static_cast<std::uint16_t>(0xBC00)),
              "port in use: BC00");
}

} // namespace
} // namespace kestrin::bus
