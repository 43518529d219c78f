// kestrin-cli i2cdev's own arguments: refused before the bus is opened or a command runs.
#include "CliRun.h"

#include <gtest/gtest.h>

namespace {

using kestrin::testing::Cli;

// `name` also becomes the test's name suffix, so it must be unique and hold only letters, digits
// or underscores.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message; ///< part of standard error
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UsageCase.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class I2cDevUsage : public ::testing::TestWithParam<UsageCase> {};

// The case's arguments follow a valid prefix, so only they can cause exit code 2.
TEST_P(I2cDevUsage, IsAnInputErrorThatNamesTheProblem) {
    std::vector<std::string> args{"--sim", "--delay", "0", "i2cdev"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const auto result = Cli(args);
    EXPECT_EQ(result.code, 2);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

// 256 and -1 lie just outside the range on either side.
INSTANTIATE_TEST_SUITE_P(
    Cli, I2cDevUsage,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "COMMAND is required"},
        UsageCase{"BusAbove255", {"--bus", "256", "--", "true"}, "--bus takes 0 to 255, not '256'"},
        UsageCase{"NegativeBus", {"--bus", "-1", "--", "true"}, "--bus takes 0 to 255, not '-1'"},
        UsageCase{
            "BusNotANumber", {"--bus", "one", "--", "true"}, "--bus takes 0 to 255, not 'one'"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
