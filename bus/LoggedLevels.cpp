/*
 * Turns logged writes and samples into SDA, SCL and charge pump changes. Feed passes SDA and SCL
 * events to Write or Sample, which extend the piece's change list or correct it afterwards. For
 * each of the two lines, an Evidence record keeps the point a change may be dated back to and its
 * place in that list. Levels carry over from one Feed to the next; evidence does not.
 */
#include "bus/LoggedLevels.h"

namespace kestrin::bus {

using platform::LineChange;

LoggedLevels::LoggedLevels(bool sda, bool scl, bool chargePump)
    : sda_(sda), scl_(scl), chargePump_(chargePump) {}

LoggedLevels::Piece LoggedLevels::Feed(std::span<const LineEvent> events) {
    Piece piece;
    // Positions index this call's list, so evidence from an earlier piece cannot be used. Until a
    // write or an SCL fall renews it, a disagreeing sample is dated at its own time.
    sdaSince_.inPiece = false;
    sclSince_.inPiece = false;
    for (const LineEvent& e : events) {
        if (e.line == LoggedLine::ChargePump) {
            if (!e.sampled && e.level != chargePump_) {
                chargePump_ = e.level;
                piece.chargePump.push_back({e.timeNs, e.level});
            }
            continue;
        }
        const bool isSda = e.line == LoggedLine::Sda;
        if (e.sampled) {
            Sample(piece.lines, isSda, e.level, e.timeNs);
        } else {
            Write(piece.lines, isSda, e.level, e.timeNs);
        }
    }
    return piece;
}

void LoggedLevels::Append(std::vector<LineChange>& out, bool isSda, bool level, std::int64_t t) {
    (isSda ? sda_ : scl_) = level;
    LineChange c;
    c.timeNs = t;
    c.sda = sda_;
    c.scl = scl_;
    c.sdaChanged = isSda;
    c.sclChanged = !isSda;
    out.push_back(c);
    // A device may move SDA from the moment SCL falls.
    if (!isSda && !level) sdaSince_ = {t, out.size(), false, false, true};
}

void LoggedLevels::Write(std::vector<LineChange>& out, bool isSda, bool level, std::int64_t t) {
    const bool moves = level != (isSda ? sda_ : scl_);
    // Taken before Append, so it is the new entry's index when the write moves the line.
    const std::size_t at = out.size();
    if (moves) Append(out, isSda, level, t);
    Evidence& since = isSda ? sdaSince_ : sclSince_;
    // For SDA, a written SCL fall already set the evidence after itself; the write is later.
    since = {t, at, moves, false, true};
}

void LoggedLevels::Sample(std::vector<LineChange>& out, bool isSda, bool level, std::int64_t t) {
    Evidence& since = isSda ? sdaSince_ : sclSince_;
    Evidence& other = isSda ? sclSince_ : sdaSince_;
    if (level == (isSda ? sda_ : scl_)) {
        since.sampledSince = true;
        return;
    }
    if (since.sampledSince || !since.inPiece) {
        Append(out, isSda, level, t);
        since = {t, out.size() - 1, true, true, true};
        return;
    }
    // The line has been at `level` since the evidence: every later entry shows that level.
    const std::size_t at = since.position;
    for (std::size_t i = at; i < out.size(); ++i)
        (isSda ? out[i].sda : out[i].scl) = level;
    (isSda ? sda_ : scl_) = level;
    // With SDA low, released at 100 and then sampled low at 300, the rise entered at 100 is
    // removed again.
    if (since.changeThere) {
        // The write there did not move the line after all.
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(at));
        if (other.inPiece && other.position > at) --other.position;
        since.changeThere = false;
    } else {
        LineChange c;
        c.timeNs = since.timeNs;
        if (at > 0) {
            c.sda = out[at - 1].sda;
            c.scl = out[at - 1].scl;
        } else if (!out.empty()) { // the levels before the piece's first change
            // An entry holds the levels after its change, so flipping the line that changed gives
            // the levels before it.
            c.sda = out[0].sdaChanged ? !out[0].sda : out[0].sda;
            c.scl = out[0].sclChanged ? !out[0].scl : out[0].scl;
        } else {
            c.sda = sda_;
            c.scl = scl_;
        }
        (isSda ? c.sda : c.scl) = level;
        c.sdaChanged = isSda;
        c.sclChanged = !isSda;
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), c);
        // At an equal index, the insertion pushes the other line's own change up by one; a
        // position without a change stays put.
        if (other.inPiece && (other.position > at || (other.position == at && other.changeThere)))
            ++other.position;
        since.changeThere = true;
    }
    since.sampledSince = true;
}

} // namespace kestrin::bus
