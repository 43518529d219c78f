/*
 * Places a recording across a pixel width. SetRecording stores it, decodes it and shows all of it;
 * after that, zooming and scrolling go through SetRange, which keeps the shown range inside the
 * recording and its margins. Steps, the visible events and violations, and Ticks are worked out
 * afresh on each call from that range and the width, so nothing has to be refreshed when either
 * changes. LabelViolations uses the placed violations alone and has its caller measure the texts.
 */
#include "wire/WireViewModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

namespace kestrin::wire {

namespace {

std::string Trimmed(double value, const char* unit) {
    char text[32];
    // Three significant digits, without trailing zeros: "849 us", "12.5 us", "1.5 ms".
    const double magnitude = std::abs(value);
    // The decimals are chosen before rounding: 9.999 gets two, prints as 10.00 and is then trimmed
    // to 10.
    const int decimals = magnitude >= 100 ? 0 : magnitude >= 10 ? 1 : 2;
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // Without a decimal point nothing is trimmed, or 100 would shrink to 1. The point also stops
    // the loop below.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A small negative value such as -0.001 prints as -0.00 and arrives here as -0.
    if (s == "-0") s = "0";
    return s + " " + unit;
}

} // namespace

// Makes one pass with a single open group. A mark joins it when its own name would start too near
// the group's label as it stands; otherwise that label is final and the mark opens a new group.
// With names 30 wide and a gap of 8, a mark from 100 to 102 has its label from 86 to 116. A mark
// from 120 to 122 would start its name at 106, short of 124, so the two share a label.
std::vector<ViolationLabel>
LabelViolations(const std::vector<WireViewModel::PlacedViolation>& violations,
                const std::function<double(const std::string&)>& textWidth, double gap) {
    struct Group {
        double x0;
        double x1;
        std::vector<std::pair<std::string, int>> counts; ///< by name, in order of time
        int marks = 0;
    };
    std::vector<ViolationLabel> labels;
    std::optional<Group> group;
    double before = -1e18; // the right end of the last label written, before the group
    const auto textOf = [](const Group& g) {
        if (g.marks == 1) return g.counts.front().first;
        std::string text;
        for (const auto& [name, count] : g.counts)
            text += (text.empty() ? "" : ", ") + std::to_string(count) + " x " + name;
        return text;
    };
    // The push to the right matters once a group has grown, because its longer text can reach back
    // over the label before. A lone name has already cleared the gap when its group was opened.
    const auto labelOf = [&](const Group& g) {
        ViolationLabel label;
        label.text = textOf(g);
        label.width = textWidth(label.text);
        // Centred over its marks, but never into the label before it.
        label.left = std::max((g.x0 + g.x1) / 2 - label.width / 2, before + gap);
        label.marks = g.marks;
        return label;
    };
    for (const auto& v : violations) {
        const std::string name(platform::LimitOf(v.interval.parameter).name);
        const double x1 = std::max(v.x1, v.x0 + 2); // as wide as the view draws the mark
        if (group) {
            // Measured again for each mark, since every join changes the text and can move its
            // centre.
            const ViolationLabel current = labelOf(*group);
            const double own = (v.x0 + x1) / 2 - textWidth(name) / 2;
            if (own < current.left + current.width + gap) {
                group->x1 = std::max(group->x1, x1);
                auto found = std::find_if(group->counts.begin(), group->counts.end(),
                                          [&](const auto& c) { return c.first == name; });
                if (found == group->counts.end()) {
                    group->counts.emplace_back(name, 1);
                } else {
                    ++found->second;
                }
                ++group->marks;
                continue;
            }
            labels.push_back(current);
            before = current.left + current.width;
        }
        group = Group{v.x0, x1, {{name, 1}}, 1};
    }
    // The last group has no later mark to close it.
    if (group) labels.push_back(labelOf(*group));
    return labels;
}

// The unit is chosen by size without the sign, so times before the origin read like "-10 us".
std::string FormatDuration(std::int64_t ns) {
    const double v = static_cast<double>(ns);
    const double magnitude = std::abs(v);
    if (magnitude >= 1e9) return Trimmed(v / 1e9, "s");
    if (magnitude >= 1e6) return Trimmed(v / 1e6, "ms");
    if (magnitude >= 1e3) return Trimmed(v / 1e3, "us");
    return Trimmed(v, "ns");
}

std::string FormatRate(double hz) {
    char text[32];
    if (hz >= 1e6) {
        std::snprintf(text, sizeof text, "%.2f MHz", hz / 1e6);
    } else if (hz >= 1e3) {
        std::snprintf(text, sizeof text, "%.1f kHz", hz / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.0f Hz", hz);
    }
    return text;
}

void WireViewModel::SetRecording(WireRecording recording) {
    recording_ = std::move(recording);
    // The decoder and ShowAll both read recording_, so it has to be stored before them.
    decoding_ = DecodeWire(recording_.changes, recording_.mode);
    ShowAll();
}

void WireViewModel::SetWidth(double px) {
    // The conversions from pixels to time divide by the width, so it must stay above zero.
    width_ = std::max(1.0, px);
}

std::int64_t WireViewModel::FullBeginNs() const {
    return recording_.FirstNs() - kMarginNs;
}

std::int64_t WireViewModel::FullEndNs() const {
    return recording_.LastNs() + kMarginNs;
}

// Keeps the length where it can and slides the range back when it sticks out at either end. The
// full range is at least two margins, 20000 ns, so the narrowest span fits and the clamp bounds
// stay in order. Without changes the full range is -10000 to 10000, and asking for 9900 to 10000
// gives 9800 to 10000.
void WireViewModel::SetRange(std::int64_t beginNs, std::int64_t endNs) {
    const std::int64_t fullBegin = FullBeginNs();
    const std::int64_t fullEnd = FullEndNs();
    std::int64_t span = std::max(endNs - beginNs, kNarrowestNs);
    span = std::min(span, fullEnd - fullBegin);
    beginNs = std::clamp(beginNs, fullBegin, fullEnd - span);
    beginNs_ = beginNs;
    endNs_ = beginNs + span;
}

void WireViewModel::ShowAll() {
    beginNs_ = FullBeginNs();
    endNs_ = FullEndNs();
}

void WireViewModel::ZoomAt(double x, double factor) {
    // Written as a negation so that NaN is turned away along with zero and negative factors.
    if (!(factor > 0)) return;
    const std::int64_t anchor = TimeAt(x);
    const double span = static_cast<double>(endNs_ - beginNs_) / factor;
    // The anchor keeps its share of the width. With 1000 pixels showing 0 to 100000 ns, x = 250
    // and factor 2, the anchor is 25000, the new span 50000 and the part to its left 12500, so the
    // range becomes 12500 to 62500, unless SetRange has to move it.
    const double left = x / width_ * span;
    const auto begin = anchor - static_cast<std::int64_t>(std::llround(left));
    SetRange(begin, begin + static_cast<std::int64_t>(std::llround(span)));
}

void WireViewModel::ScrollBy(double px) {
    const auto shift = static_cast<std::int64_t>(
        std::llround(px * static_cast<double>(endNs_ - beginNs_) / width_));
    // Both ends move by the same shift, so scrolling against an end of the recording stops there
    // without changing the zoom.
    SetRange(beginNs_ + shift, endNs_ + shift);
}

double WireViewModel::XOf(std::int64_t ns) const {
    return static_cast<double>(ns - beginNs_) * width_ / static_cast<double>(endNs_ - beginNs_);
}

std::int64_t WireViewModel::TimeAt(double x) const {
    return beginNs_ + static_cast<std::int64_t>(
                          std::llround(x * static_cast<double>(endNs_ - beginNs_) / width_));
}

// The result has at least one entry, which drawing relies on. The search needs the changes in
// order of time.
std::vector<WireViewModel::Step> WireViewModel::Steps(bool sda) const {
    const auto& changes = recording_.changes;
    // The first change at or after the range's start; the level before it holds at the edge.
    const auto first = std::lower_bound(
        changes.begin(), changes.end(), beginNs_,
        [](const platform::LineChange& c, std::int64_t t) { return c.timeNs < t; });
    bool level = sda ? recording_.sda : recording_.scl;
    if (first != changes.begin()) {
        // Each change carries the levels of both lines, so the one just before the range serves
        // even if only the other line moved.
        const platform::LineChange& before = *(first - 1);
        level = sda ? before.sda : before.scl;
    }
    std::vector<Step> steps{{0.0, level}};
    for (auto it = first; it != changes.end() && it->timeNs <= endNs_; ++it) {
        if (!(sda ? it->sdaChanged : it->sclChanged)) continue;
        steps.push_back({XOf(it->timeNs), sda ? it->sda : it->scl});
    }
    return steps;
}

std::vector<WireViewModel::PlacedEvent> WireViewModel::VisibleEvents() const {
    std::vector<PlacedEvent> placed;
    for (const WireEvent& e : decoding_.events) {
        // Both tests are strict, so an event that only touches an edge of the range is kept; a
        // start exactly at the edge stays visible.
        if (e.endNs < beginNs_ || e.beginNs > endNs_) continue;
        placed.push_back({e, XOf(std::max(e.beginNs, beginNs_)), XOf(std::min(e.endNs, endNs_))});
    }
    return placed;
}

std::vector<WireViewModel::PlacedViolation> WireViewModel::VisibleViolations() const {
    std::vector<PlacedViolation> placed;
    for (const platform::TimingInterval& v : decoding_.Violations()) {
        if (v.endNs < beginNs_ || v.beginNs > endNs_) continue;
        placed.push_back({v, XOf(std::max(v.beginNs, beginNs_)), XOf(std::min(v.endNs, endNs_))});
    }
    return placed;
}

std::vector<WireViewModel::Tick> WireViewModel::Ticks(double minSpacingPx) const {
    const double nsPerPx = static_cast<double>(endNs_ - beginNs_) / width_;
    // At least 1 ns, so the logarithm is not negative and the step does not fall below one
    // nanosecond. At 100 ns a pixel and 90 pixels, 9000 ns are wanted; 1000, 2000 and 5000 are too
    // small, so the step is 10000.
    const double wanted = std::max(1.0, minSpacingPx * nsPerPx);
    double step = std::pow(10.0, std::floor(std::log10(wanted)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (step * m >= wanted) {
            step *= m;
            break;
        }
    }
    const auto stepNs = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::llround(step)));
    const std::int64_t origin = OriginNs();
    // The first multiple of the step (from the origin) at or after the range's start.
    std::int64_t rel = beginNs_ - origin;
    // Integer division cuts towards zero, so the two signs need different forms to round up. With
    // a step of 10000, 15000 gives 2 and -25000 gives -2.
    std::int64_t k = rel >= 0 ? (rel + stepNs - 1) / stepNs : -((-rel) / stepNs);
    std::vector<Tick> ticks;
    for (std::int64_t t = origin + k * stepNs; t <= endNs_; t += stepNs)
        ticks.push_back({XOf(t), t == origin ? "0" : FormatDuration(t - origin)});
    return ticks;
}

std::optional<WireViewModel::PlacedEvent> WireViewModel::EventAt(double x, double slackPx) const {
    std::optional<PlacedEvent> best;
    for (const PlacedEvent& p : VisibleEvents()) {
        // The slack widens every event, not just the points. On equal widths the earlier event
        // stays, as the comparison is strict.
        if (x >= p.x0 - slackPx && x <= p.x1 + slackPx) {
            // The narrowest one wins, so a start on the edge of a byte can be reached.
            if (!best || p.x1 - p.x0 < best->x1 - best->x0) best = p;
        }
    }
    return best;
}

std::optional<WireViewModel::PlacedViolation> WireViewModel::ViolationAt(double x) const {
    for (const PlacedViolation& p : VisibleViolations()) {
        // Two pixels of slack make a very narrow mark reachable; where marks overlap, the first in
        // the list wins.
        if (x >= p.x0 - 2 && x <= p.x1 + 2) return p;
    }
    return std::nullopt;
}

} // namespace kestrin::wire
