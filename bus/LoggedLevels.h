#pragma once
// What the lines did, as far as the driver's line log can tell: its writes and its samples
// turned into one sequence of SDA and SCL changes.

#include "bus/LineLog.h"
#include "platform/LineChange.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kestrin::bus {

struct ChargePumpChange {
    std::int64_t timeNs = 0;
    bool level = false;
    bool operator==(const ChargePumpChange&) const = default;
};

/// A write moves a line to the written level. A device can hold a released line low, which
/// only a sample shows: a sample that disagrees with the level so far is taken to have held
/// since the last thing that could have moved the line, that is the last write to it or, for
/// SDA, the last SCL fall (devices move SDA while SCL is low), unless the line was sampled at
/// that level since then; otherwise it moved at the sample. So an acknowledge shows SDA low from
/// the release on, a stretched clock shows SCL rising when it was first read high, and a byte a
/// device sends shows each bit from the SCL fall before it.
///
/// Feed the log in pieces in time order; corrections reach back only within one piece.
class LoggedLevels {
  public:
    /// The levels before the first event: both lines released.
    LoggedLevels(bool sda = true, bool scl = true, bool chargePump = false);

    struct Piece {
        std::vector<platform::LineChange> lines;
        std::vector<ChargePumpChange> chargePump;
    };
    Piece Feed(std::span<const LineEvent> events);

    bool Sda() const { return sda_; }
    bool Scl() const { return scl_; }
    bool ChargePump() const { return chargePump_; }

  private:
    /// Since when a line's level is known from the driver's side, and where in the piece.
    struct Evidence {
        std::int64_t timeNs = 0;
        std::size_t position = 0; ///< index in the piece where a change at timeNs belongs
        bool changeThere = false; ///< the line's own change sits at `position`
        bool sampledSince = false;
        bool inPiece = false;
    };
    void Write(std::vector<platform::LineChange>& out, bool isSda, bool level, std::int64_t t);
    void Sample(std::vector<platform::LineChange>& out, bool isSda, bool level, std::int64_t t);
    void Append(std::vector<platform::LineChange>& out, bool isSda, bool level, std::int64_t t);

    bool sda_;
    bool scl_;
    bool chargePump_;
    Evidence sdaSince_;
    Evidence sclSince_;
};

} // namespace kestrin::bus
