#pragma once
// What happened on the bus, decoded from the line levels, as short text for tests.

#include "sim/LineListener.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrin::sim {

/// Decodes the bus as a passive listener and writes one token per event, separated by one
/// blank:
///   S      a start on an idle bus
///   Sr     a repeated start (a start before the stop of the previous one)
///   A0+    a byte (two upper-case hex digits) with SDA low on its ninth clock (acknowledged)
///   A0-    the same with SDA high on the ninth clock (not acknowledged)
///   A0?    a byte cut short by a start or stop after its eighth bit, before the ninth clock
///   ?5     a byte cut short after 5 bits (1 to 7)
///   P      a stop
/// so "S A0+ 00+ Sr A1+ 12+ 34- P" is a random read of two bytes. Clocks outside a
/// transaction are not decoded. A bit is taken at SCL rising and counts when SCL falls with no
/// start or stop in between (the clock pulse of a repeated start or stop carries no data).
/// With the raw log on, every line change is kept as well.
class BusTranscript final : public LineListener {
  public:
    explicit BusTranscript(bool keepRawLog = false) : keepRaw_(keepRawLog) {}

    void OnLineChange(const LineChange& change) override;

    const std::string& Text() const { return text_; }
    /// Every change since the last Clear, when the raw log is on.
    const std::vector<LineChange>& RawLog() const { return raw_; }
    /// The raw log as lines "<ns> SDA 0" / "<ns> SCL 1", times relative to the first change.
    std::string RawText() const;
    void Clear();

  private:
    void Token(const std::string& token);
    void EndPartialByte();

    bool keepRaw_;
    std::string text_;
    std::vector<LineChange> raw_;
    bool busy_ = false;
    int bits_ = 0;
    std::uint8_t shift_ = 0;
    bool bitPending_ = false; // SCL is high on a bit not yet committed
    bool pendingSda_ = false;
};

} // namespace kestrin::sim
