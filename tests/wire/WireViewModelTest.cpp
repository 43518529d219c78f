// The wire view's arithmetic without pixels: where changes, events and violations fall for a
// time range, zoom and scroll inside the recording, and the axis.
#include "wire/WireViewModel.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kestrin::wire {
namespace {

using platform::LineChange;

/// A start at 100 us, one data bit (SCL high 100..104 us, only 4 us after a 2 us low: a
/// tLOW violation), and nothing else: S, then a byte cut short after one bit.
WireRecording OneShortBit() {
    WireRecording r;
    r.changes = {
        {100000, false, true, true, false}, // S
        {104000, false, false, false, true},
        {106000, false, true, false, true}, // rise after 2 us low
        {110000, false, false, false, true},
    };
    return r;
}

class ViewModel : public ::testing::Test {
  protected:
    void SetUp() override {
        model.SetWidth(1000);
        model.SetRecording(OneShortBit());
    }
    WireViewModel model;
};

TEST_F(ViewModel, ShowsAllOfTheRecordingWithItsMarginsAtFirst) {
    EXPECT_EQ(model.BeginNs(), 90000);
    EXPECT_EQ(model.EndNs(), 120000);
    EXPECT_EQ(model.OriginNs(), 100000);
    // 30 us over 1000 px: 33.3 px per us.
    EXPECT_DOUBLE_EQ(model.XOf(90000), 0.0);
    EXPECT_DOUBLE_EQ(model.XOf(105000), 500.0);
    EXPECT_EQ(model.TimeAt(500.0), 105000);
}

TEST_F(ViewModel, EventsAndViolationsArePlacedAtTheirTimes) {
    model.SetRange(100000, 110000); // 100 px per us
    const auto events = model.VisibleEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event.Label(), "S");
    EXPECT_DOUBLE_EQ(events[0].x0, 0.0);
    EXPECT_DOUBLE_EQ(events[0].x1, 0.0);
    EXPECT_EQ(events[1].event.Label(), "1 bit?");
    EXPECT_DOUBLE_EQ(events[1].x0, 400.0); // the SCL fall before the bit, at 104 us
    EXPECT_DOUBLE_EQ(events[1].x1, 1000.0);

    const auto violations = model.VisibleViolations();
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].interval.parameter, platform::TimingParameter::tLOW);
    EXPECT_DOUBLE_EQ(violations[0].x0, 400.0);
    EXPECT_DOUBLE_EQ(violations[0].x1, 600.0);
    ASSERT_TRUE(model.ViolationAt(500.0).has_value());
    EXPECT_EQ(DescribeInterval(model.ViolationAt(500.0)->interval), "tLOW 2.00 us, below 4.70 us");
    EXPECT_FALSE(model.ViolationAt(800.0).has_value());
}

TEST_F(ViewModel, StepsStartWithTheLevelAtTheLeftEdge) {
    model.SetRange(105000, 115000);
    const auto scl = model.Steps(false);
    ASSERT_EQ(scl.size(), 3u);
    EXPECT_FALSE(scl[0].level); // low since 104 us
    EXPECT_DOUBLE_EQ(scl[1].x, 100.0);
    EXPECT_TRUE(scl[1].level);
    EXPECT_DOUBLE_EQ(scl[2].x, 500.0);
    const auto sda = model.Steps(true);
    ASSERT_EQ(sda.size(), 1u);
    EXPECT_FALSE(sda[0].level);
}

TEST_F(ViewModel, ZoomKeepsTheTimeUnderThePointerAndStaysInsideTheRecording) {
    model.ZoomAt(500.0, 2.0);
    EXPECT_EQ(model.TimeAt(500.0), 105000);
    EXPECT_EQ(model.EndNs() - model.BeginNs(), 15000);
    model.ZoomAt(0.0, 1e9); // no narrower than the narrowest range
    EXPECT_EQ(model.EndNs() - model.BeginNs(), WireViewModel::kNarrowestNs);
    model.ZoomAt(0.0, 1e-9); // no wider than all of it
    EXPECT_EQ(model.BeginNs(), 90000);
    EXPECT_EQ(model.EndNs(), 120000);
}

TEST_F(ViewModel, ScrollStopsAtEitherEnd) {
    model.SetRange(100000, 110000);
    model.ScrollBy(100.0); // 1 us
    EXPECT_EQ(model.BeginNs(), 101000);
    model.ScrollBy(1e6);
    EXPECT_EQ(model.EndNs(), 120000);
    EXPECT_EQ(model.BeginNs(), 110000);
    model.ScrollBy(-1e6);
    EXPECT_EQ(model.BeginNs(), 90000);
}

TEST_F(ViewModel, TicksAtARoundStepFromTheOrigin) {
    model.SetRange(100000, 110000); // 10 ns per px: 80 px ask for 800 ns, 1 us is the step
    const auto ticks = model.Ticks(80.0);
    ASSERT_EQ(ticks.size(), 11u);
    EXPECT_EQ(ticks[0].label, "0");
    EXPECT_DOUBLE_EQ(ticks[0].x, 0.0);
    EXPECT_EQ(ticks[1].label, "1 us");
    EXPECT_DOUBLE_EQ(ticks[1].x, 100.0);
    model.ShowAll(); // 30 ns per px: 2.4 us asked, 5 us given, from -10 us
    const auto wide = model.Ticks(80.0);
    ASSERT_EQ(wide.size(), 7u);
    EXPECT_EQ(wide[0].label, "-10 us");
    EXPECT_EQ(wide[2].label, "0");
    EXPECT_EQ(wide[6].label, "20 us");
}

TEST(ViewFormat, DurationsAndRates) {
    EXPECT_EQ(FormatDuration(800), "800 ns");
    EXPECT_EQ(FormatDuration(12500), "12.5 us");
    EXPECT_EQ(FormatDuration(1500000), "1.5 ms");
    EXPECT_EQ(FormatRate(54600.0), "54.6 kHz");
}

TEST(ViewEmpty, ARecordingWithoutChangesShowsItsMarginsAndNoEvents) {
    WireViewModel model;
    model.SetRecording({});
    EXPECT_EQ(model.EndNs() - model.BeginNs(), 2 * WireViewModel::kMarginNs);
    EXPECT_TRUE(model.VisibleEvents().empty());
    EXPECT_EQ(model.Steps(true).size(), 1u);
}

/// Violation marks at the given x positions (2 px wide each), of one parameter or another.
std::vector<WireViewModel::PlacedViolation>
Marks(std::initializer_list<std::pair<double, platform::TimingParameter>> at) {
    std::vector<WireViewModel::PlacedViolation> marks;
    for (const auto& [x, parameter] : at)
        marks.push_back({{parameter, 0, 1}, x, x + 2});
    return marks;
}

struct LabelCase {
    const char* name;
    std::vector<WireViewModel::PlacedViolation> marks;
    std::vector<std::string> texts; ///< the labels, left to right
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.name;
}

class ViolationLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ViolationLabels, NameEachMarkWhereThereIsRoomAndCountTheCrowdedOnes) {
    const LabelCase& c = GetParam();
    // 6 px a character, as a small fixed font would give.
    const auto width = [](const std::string& text) { return 6.0 * text.size(); };
    const auto labels = LabelViolations(c.marks, width);
    std::vector<std::string> texts;
    int marks = 0;
    for (const ViolationLabel& label : labels) {
        texts.push_back(label.text);
        marks += label.marks;
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(marks, static_cast<int>(c.marks.size())) << "every mark is named once";
    for (std::size_t i = 1; i < labels.size(); ++i) {
        EXPECT_GE(labels[i].left, labels[i - 1].left + labels[i - 1].width + 8)
            << labels[i - 1].text << " runs into " << labels[i].text;
    }
}

using platform::TimingParameter;
constexpr auto kLow = TimingParameter::tLOW;
constexpr auto kHigh = TimingParameter::tHIGH;
INSTANTIATE_TEST_SUITE_P(
    Marks, ViolationLabels,
    ::testing::Values(LabelCase{"NoMarks", {}, {}},
                      // "tLOW" is 24 px wide: marks 100 px apart each get their own name.
                      LabelCase{"SpreadMarksEachNamed",
                                Marks({{100, kLow}, {200, kHigh}, {300, kLow}}),
                                {"tLOW", "tHIGH", "tLOW"}},
                      // Seven clock periods 10 px apart, as a zoomed-out fast run draws them.
                      LabelCase{"SevenCrowdedMarksShareALabel",
                                Marks({{100, kLow},
                                       {110, kLow},
                                       {120, kLow},
                                       {130, kLow},
                                       {140, kLow},
                                       {150, kLow},
                                       {160, kLow}}),
                                {"7 x tLOW"}},
                      // Two kinds in one crowd, counted by name in the order they come.
                      LabelCase{"MixedCrowdCountsEachName",
                                Marks({{100, kLow}, {108, kHigh}, {116, kLow}}),
                                {"2 x tLOW, 1 x tHIGH"}},
                      // Two crowds far apart stay two labels; a lone mark between keeps its name.
                      LabelCase{
                          "TwoCrowdsAndOneBetween",
                          Marks({{100, kLow}, {105, kLow}, {400, kHigh}, {700, kLow}, {706, kLow}}),
                          {"2 x tLOW", "tHIGH", "2 x tLOW"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrin::wire
