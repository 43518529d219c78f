/*
 * Checks that RouteAddress turns a 16-bit address into a position in a port list plus the register
 * hit there, or into nullopt when no listed port claims it. One shared list, with an overlap and a
 * wrap past 0xFFFF built in, feeds a table of addresses; a separate test passes an empty list.
 */
#include "ports/RegisterRouting.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kestrin::platform;

namespace {

struct RouteCase {
    const char* Name;
    std::uint16_t Address;
    std::optional<RoutedAddress> Expected;
};

// Order matters: an expected index is a position in this list. 0x037A is both 0x0378 + 2 and the
// base of the fourth entry, and the earlier entry must win.
const std::vector<ListedPort> kPorts = {
    {"parport0", 0, 0x0378},
    {"parport1", 1, 0x0278},
    {"parport2", 2, 0xFFFE}, // its control register wraps to address 0
    {"parport3", 3, 0x037A}, // overlaps parport0's control register
};

void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.Name;
}

class RouteAddressTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteAddressTest, GoesToTheRightRegister) {
    const RouteCase& c = GetParam();
    EXPECT_EQ(RouteAddress(c.Address, kPorts), c.Expected) << "address " << c.Address;
}

RoutedAddress At(std::size_t index, PortRegister reg) {
    return {index, reg};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RouteAddressTest,
    ::testing::Values(RouteCase{"Data", 0x0378, At(0, PortRegister::Data)},
                      RouteCase{"Status", 0x0379, At(0, PortRegister::Status)},
                      RouteCase{"ControlOfFirstWinsOverlap", 0x037A, At(0, PortRegister::Control)},
                      RouteCase{"OverlapNextAddress", 0x037B, At(3, PortRegister::Status)},
                      RouteCase{"BelowBase", 0x0377, std::nullopt},
                      RouteCase{"PastOverlap", 0x037D, std::nullopt},
                      RouteCase{"SecondPortControl", 0x027A, At(1, PortRegister::Control)},
                      RouteCase{"SecondPortEcrIsNoRegister", 0x0678, std::nullopt},
                      RouteCase{"TopOfSpace", 0xFFFF, At(2, PortRegister::Status)},
                      RouteCase{"WrappedControl", 0x0000, At(2, PortRegister::Control)},
                      RouteCase{"PastWrap", 0x0001, std::nullopt},
                      RouteCase{"UnlistedAddress", 0x03BC, std::nullopt}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return info.param.Name; });

TEST(RouteAddress, NoListedPortRoutesNothing) {
    // 0x101 divides 0xFFFF, so the samples include both ends of the range. The counter is wider
    // than 16 bits so that it can pass 0xFFFF and end the loop.
    for (unsigned address = 0; address < 0x10000; address += 0x101)
        EXPECT_FALSE(RouteAddress(static_cast<std::uint16_t>(address), {}).has_value());
}

} // namespace
