/*
 * Checks where the state folder is placed, with both environment values passed as arguments so
 * that no case has to change the process environment.
 */
#include "platform/StateFolder.h"

#include <gtest/gtest.h>

using kestrin::platform::UserStateFolder;

namespace {

struct StateCase {
    const char* xdgStateHome;
    const char* home;
    const char* expected;
};

void PrintTo(const StateCase& c, std::ostream* os) {
    *os << "XDG_STATE_HOME='" << c.xdgStateHome << "' HOME='" << c.home << "'";
}

class StateFolders : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateFolders, FollowTheXdgRules) {
    const StateCase& c = GetParam();
    EXPECT_EQ(UserStateFolder(c.xdgStateHome, c.home).string(), c.expected);
}

// An absolute first value wins, otherwise the home folder is used. If that is empty or relative,
// as "ada" is, the result is an empty path.
INSTANTIATE_TEST_SUITE_P(
    Table, StateFolders,
    ::testing::Values(StateCase{"/srv/state", "/home/ada", "/srv/state/kestrin"},
                      StateCase{"", "/home/ada", "/home/ada/.local/state/kestrin"},
                      // A relative value is ignored, as the XDG rules ask.
                      StateCase{"state", "/home/ada", "/home/ada/.local/state/kestrin"},
                      StateCase{"", "", ""}, StateCase{"", "ada", ""}));

} // namespace
