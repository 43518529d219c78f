#include "ports/PortPolarity.h"

#include <gtest/gtest.h>

using namespace kestrin::platform;

namespace {

bool Bit(unsigned value, int bit) {
    return (value >> bit) & 1u;
}

// The facts of a PC port, bit by bit: BUSY (status 7) reads inverted; nSTROBE, nAUTOFD and
// nSELECTIN (control 0, 1, 3) are inverted, nINIT (control 2) is not.
constexpr bool kStatusInverted[8] = {false, false, false, false, false, false, false, true};
constexpr bool kControlInverted[4] = {true, true, false, true};

TEST(PortPolarity, StatusEveryValueBothWays) {
    for (unsigned ieee = 0; ieee < 256; ++ieee) {
        const std::uint8_t pc = PcStatusFromIeee(static_cast<std::uint8_t>(ieee));
        for (int bit = 0; bit < 8; ++bit)
            ASSERT_EQ(Bit(pc, bit), Bit(ieee, bit) != kStatusInverted[bit])
                << "ieee " << ieee << " bit " << bit;
        ASSERT_EQ(IeeeStatusFromPc(pc), ieee) << "ieee " << ieee;
    }
}

TEST(PortPolarity, ControlEveryRegisterValueToLines) {
    for (unsigned pc = 0; pc < 256; ++pc) {
        const std::uint8_t lines = IeeeControlFromPc(static_cast<std::uint8_t>(pc));
        for (int bit = 0; bit < 4; ++bit)
            ASSERT_EQ(Bit(lines, bit), Bit(pc, bit) != kControlInverted[bit])
                << "pc " << pc << " bit " << bit;
        // Bit 5 would reverse the data lines; no upper bit ever reaches the library.
        ASSERT_EQ(lines & 0xF0, 0) << "pc " << pc;
    }
}

TEST(PortPolarity, ControlEveryLineStateToRegisterAndBack) {
    for (unsigned ieee = 0; ieee < 16; ++ieee) {
        const std::uint8_t pc = PcControlFromIeee(static_cast<std::uint8_t>(ieee));
        for (int bit = 0; bit < 4; ++bit)
            ASSERT_EQ(Bit(pc, bit), Bit(ieee, bit) != kControlInverted[bit]) << "ieee " << ieee;
        ASSERT_EQ(pc & 0xF0, 0xF0) << "ieee " << ieee;
        ASSERT_EQ(IeeeControlFromPc(pc), ieee) << "ieee " << ieee;
    }
    // A register value survives the trip in its four line bits, which is all that the
    // read-modify-write of a line needs.
    for (unsigned pc = 0; pc < 256; ++pc)
        ASSERT_EQ(PcControlFromIeee(IeeeControlFromPc(static_cast<std::uint8_t>(pc))) & 0x0F,
                  pc & 0x0F)
            << "pc " << pc;
}

TEST(PortPolarity, KnownRegisterValues) {
    // All lines released by the driver (0xFF) means nSTROBE, nAUTOFD, nSELECTIN low and
    // nINIT high on the pins.
    EXPECT_EQ(IeeeControlFromPc(0xFF), 0x04);
    EXPECT_EQ(IeeeControlFromPc(0x00), 0x0B);
    // Philips SCL out, control bit 3 set in the register: nSELECTIN pin low.
    EXPECT_EQ(IeeeControlFromPc(0x08) & 0x08, 0x00);
    // BUSY pin high reads as status bit 7 clear.
    EXPECT_EQ(PcStatusFromIeee(0x80), 0x00);
    EXPECT_EQ(PcStatusFromIeee(0x08), 0x88);
}

} // namespace
