#pragma once
// The wire view without pixels: which time range is shown, where each change, event and
// timing violation falls across the width, the axis ticks, zoom and scroll.

#include "wire/WireDecoder.h"
#include "wire/WireRecording.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::wire {

class WireViewModel {
  public:
    /// The idle time shown before the first change and after the last one.
    static constexpr std::int64_t kMarginNs = 10000;
    /// The narrowest range a zoom reaches: a few nanoseconds a pixel is past any use.
    static constexpr std::int64_t kNarrowestNs = 200;

    /// Takes a new recording, decodes it and shows all of it.
    void SetRecording(WireRecording recording);
    const WireRecording& Recording() const { return recording_; }
    const WireDecoding& Decoding() const { return decoding_; }

    /// The width in pixels that the range is spread over; at least 1.
    void SetWidth(double px);
    double Width() const { return width_; }

    /// All of the recording with its margins; without changes, the margins alone.
    std::int64_t FullBeginNs() const;
    std::int64_t FullEndNs() const;
    std::int64_t BeginNs() const { return beginNs_; }
    std::int64_t EndNs() const { return endNs_; }
    /// Shows [begin, end), narrowed to the full range and widened to kNarrowestNs.
    void SetRange(std::int64_t beginNs, std::int64_t endNs);
    void ShowAll();
    /// factor > 1 zooms in, < 1 out; the time under `x` stays under it.
    void ZoomAt(double x, double factor);
    /// Moves the range by `px` pixels' worth of time (positive: later).
    void ScrollBy(double px);

    double XOf(std::int64_t ns) const;
    std::int64_t TimeAt(double x) const;

    /// Time 0 of the axis: the first change.
    std::int64_t OriginNs() const { return recording_.FirstNs(); }

    struct Step {
        double x;
        bool level;
    };
    /// The line's level at the left edge, then every change inside the range.
    std::vector<Step> Steps(bool sda) const;

    struct PlacedEvent {
        WireEvent event;
        double x0;
        double x1;
    };
    /// Events that overlap the range, with their extents clipped to it.
    std::vector<PlacedEvent> VisibleEvents() const;

    struct PlacedViolation {
        platform::TimingInterval interval;
        double x0;
        double x1;
    };
    std::vector<PlacedViolation> VisibleViolations() const;

    struct Tick {
        double x;
        std::string label; ///< time since the origin: "0", "20 us", "1.5 ms"
    };
    /// Ticks at a round step (1, 2 or 5 times a power of ten) at least `minSpacingPx` apart.
    std::vector<Tick> Ticks(double minSpacingPx) const;

    /// The event or violation under `x`, for hovering; within `slackPx` of a point event.
    std::optional<PlacedEvent> EventAt(double x, double slackPx = 3) const;
    std::optional<PlacedViolation> ViolationAt(double x) const;

  private:
    WireRecording recording_;
    WireDecoding decoding_;
    double width_ = 1000;
    std::int64_t beginNs_ = 0;
    std::int64_t endNs_ = 2 * kMarginNs;
};

/// A name written under the violation marks: over one mark, or over a run of marks too close
/// to name each ("7 x tLOW").
struct ViolationLabel {
    double left;  ///< where the text starts
    double width; ///< the text's width
    std::string text;
    int marks; ///< how many violations it names
};

/// The labels for `violations` (in the order of time, as VisibleViolations gives them), where
/// `textWidth` measures a text: each mark gets its name centred over it where that leaves
/// `gap` pixels to the label before; marks whose names would run into each other share one
/// label that counts them by name ("7 x tLOW", "5 x tLOW, 2 x tHIGH").
std::vector<ViolationLabel>
LabelViolations(const std::vector<WireViewModel::PlacedViolation>& violations,
                const std::function<double(const std::string&)>& textWidth, double gap = 8);

/// "12.5 us" / "1.25 ms" / "800 ns" for a duration.
std::string FormatDuration(std::int64_t ns);
/// "54.6 kHz"
std::string FormatRate(double hz);

} // namespace kestrin::wire
