// Where the Wire window first goes: beside the main window, not over it where the screen has
// room.
#include "console/WindowPlacement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kestrin::console {
namespace {

struct PlacementCase {
    const char* name;
    QRect main;
    QSize size;
    QRect screen;
    QPoint expected;
    /// The parts to keep free, the most wanted first: the receive memo with the status bar,
    /// then the title bar with the menu; none: no part to keep free.
    std::vector<QRect> keep = {};
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class PlaceBesideTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceBesideTest, BesideTheMainWindowWhereTheScreenHasRoom) {
    const PlacementCase& c = GetParam();
    const QPoint at = PlaceBeside(c.main, c.size, c.screen, c.keep);
    EXPECT_EQ(at, c.expected) << at.x() << "," << at.y();
    EXPECT_TRUE(c.screen.contains(QRect(at, c.size)) || c.size.width() > c.screen.width() ||
                c.size.height() > c.screen.height());
    if (!c.keep.empty() && std::string(c.name) != "EveryPlaceCoversTheReceiveMemo") {
        EXPECT_TRUE(QRect(at, c.size).intersected(c.keep[0]).isEmpty()) << "over the receive memo";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Wire, PlaceBesideTest,
    ::testing::Values(
        // Room below: lined up with the main window's left edge.
        PlacementCase{"Below", {100, 50, 800, 500}, {900, 300}, {0, 0, 1920, 1080}, {100, 550}},
        // No room below, room above.
        PlacementCase{"Above", {100, 600, 800, 400}, {900, 300}, {0, 0, 1920, 1080}, {100, 300}},
        // No room above or below: to the right.
        PlacementCase{"Right", {0, 200, 800, 700}, {600, 300}, {0, 0, 1920, 1080}, {800, 200}},
        // A main window in the middle of the screen with no free side: below, moved up over
        // its lower part (hiding less above would cover its title bar and menu).
        PlacementCase{
            "NowhereFree", {300, 250, 802, 578}, {970, 290}, {0, 0, 1400, 1000}, {300, 710}},
        // Below, moved left so that its right edge stays on the screen.
        PlacementCase{
            "KeptOnScreen", {1200, 100, 600, 400}, {900, 300}, {0, 0, 1920, 1080}, {1020, 500}},
        // A second screen's area to the right of the first.
        PlacementCase{
            "OffsetScreen", {2000, 0, 800, 500}, {900, 300}, {1920, 0, 1920, 1080}, {2000, 500}},
        // The same with the receive memo and the status bar (the main window's lowest 212
        // pixels) and the title bar with the menu (its top 60) to keep free: over the commands.
        PlacementCase{"NowhereFreeKeepsTheReceiveMemo",
                      {300, 250, 802, 578},
                      {970, 290},
                      {0, 0, 1400, 1000},
                      {0, 326},
                      {{300, 616, 802, 212}, {300, 250, 802, 60}}},
        // A main window that fills the screen: between its menu and its receive memo.
        PlacementCase{"BetweenTheMenuAndTheReceiveMemo",
                      {0, 0, 1000, 700},
                      {1000, 300},
                      {0, 0, 1000, 700},
                      {0, 100},
                      {{0, 400, 1000, 300}, {0, 0, 1000, 60}}},
        // Too tall for that: the menu is given up before the receive memo.
        PlacementCase{"TheMenuIsGivenUpFirst",
                      {0, 0, 1000, 700},
                      {1000, 380},
                      {0, 0, 1000, 700},
                      {0, 0},
                      {{0, 400, 1000, 300}, {0, 0, 1000, 60}}},
        // Every place covers some of the receive memo: below, moved up, as without parts to
        // keep.
        PlacementCase{"EveryPlaceCoversTheReceiveMemo",
                      {0, 0, 1000, 700},
                      {1000, 600},
                      {0, 0, 1000, 700},
                      {0, 100},
                      {{0, 400, 1000, 300}, {0, 0, 1000, 60}}},
        // Larger than the screen: its top-left corner stays on it.
        PlacementCase{"TooLarge", {0, 0, 800, 600}, {2000, 1200}, {0, 0, 1920, 1080}, {0, 0}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

} // namespace
} // namespace kestrin::console
