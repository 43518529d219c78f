// Whether the window program finds a display, from the environment alone.
#include "app/DisplayCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kestrin::app {
namespace {

// Runs NoDisplayText against made-up environments and checks whether it refuses and with which
// text. Each case holds its variables in a map, and the test passes a lookup over that map, so the
// real environment of the test run has no influence. A refusal is an optional that holds the text;
// an empty optional lets the program go on.
struct DisplayCase {
    const char* name;
    std::map<std::string, std::string> environment;
    bool refused;
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.name << ":";
    for (const auto& [key, value] : c.environment)
        *os << " " << key << "=" << value;
}

class DisplayCheckTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCheckTest, RefusesOnlyWhereNoDisplayCanBeReached) {
    const auto& given = GetParam().environment;
    const auto text = NoDisplayText([&given](const char* name) -> std::optional<std::string> {
        const auto found = given.find(name);
        // An unset variable gives nullopt and a variable set to "" gives an empty string; the
        // cases Empty and EmptyValues require a refusal for both.
        if (found == given.end()) return std::nullopt;
        return found->second;
    });
    EXPECT_EQ(text.has_value(), GetParam().refused);
    if (text) {
        EXPECT_EQ(*text, kNoDisplayText);
    }
}

// A platform name alone can decide: "offscreen" passes with no display, "xcb" needs one. In
// "wayland;xcb;offscreen" the last entry is enough to pass.
INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayCheckTest,
    ::testing::Values(
        DisplayCase{"Empty", {}, true},
        DisplayCase{"EmptyValues", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, true},
        DisplayCase{"X11", {{"DISPLAY", ":0"}}, false},
        DisplayCase{"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        DisplayCase{"Offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, false},
        DisplayCase{"OffscreenWithOptions", {{"QT_QPA_PLATFORM", "offscreen:enable_fonts"}}, false},
        DisplayCase{"Minimal", {{"QT_QPA_PLATFORM", "minimal"}}, false},
        DisplayCase{"XcbWithoutDisplay", {{"QT_QPA_PLATFORM", "xcb"}}, true},
        DisplayCase{"WaylandEglWithoutDisplay", {{"QT_QPA_PLATFORM", "wayland-egl"}}, true},
        DisplayCase{"ListEndingOffscreen", {{"QT_QPA_PLATFORM", "wayland;xcb;offscreen"}}, false},
        DisplayCase{"XcbWithDisplay", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrin::app
