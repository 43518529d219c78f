#pragma once
// A status line made of parts ("24C02 at A0", "SDA held low"), some of which are the line's key
// facts: cut to a width, the line loses its other parts first, so that what explains a failing
// bus is still there to read.

#include <functional>
#include <string>
#include <vector>

namespace kestrin::platform {

struct StatusPart {
    std::string text;
    bool key = false; ///< kept when the line is cut: a line held low, a device that holds SCL
};

/// The parts joined with ", ".
std::string JoinParts(const std::vector<StatusPart>& parts);

/// The parts joined with ", " where that fits `width` (as `measure` gives a text's width);
/// otherwise the longest run of leading parts that fits, then "…" for what is cut, then every
/// key part after the cut, in order. Where not even the first part fits beside the key parts,
/// `elide` (given a text and a width, the text cut to it) shortens the first part so that what
/// runs is still read; without it the line starts at the mark. Where even the key parts do not
/// fit, the caller cuts the end as it would any text.
std::string FitParts(const std::vector<StatusPart>& parts, int width,
                     const std::function<int(const std::string&)>& measure,
                     const std::function<std::string(const std::string&, int)>& elide = {});

/// The mark for the parts left out, "…" in UTF-8.
inline constexpr const char* kCutMark = "\xE2\x80\xA6";

} // namespace kestrin::platform
