#pragma once
// The text of a value change dump of SDA, SCL and the charge-pump bit, formed piece by piece.

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrin::platform {

/// The one form of every trace Kestrin writes: `$timescale 1 ns $end`, three 1-bit wires scl
/// ('"'), sda ('!') and cp ('#') outside any scope, every value at #0, then each change at its
/// time in ns since #0, and one last timestamp after the final change. Waveform viewers and
/// sigrok's I2C decoder read it; scl comes first because that decoder takes the channels in
/// the file's order, SCL then SDA, when none are named.
class VcdText {
  public:
    static constexpr char kSdaId = '!';
    static constexpr char kSclId = '"';
    static constexpr char kChargePumpId = '#';
    static constexpr std::string_view kBenchComment =
        "Kestrin simulated bench: SDA and SCL bus levels, charge-pump bit";
    static constexpr std::string_view kPortComment =
        "Kestrin: SDA and SCL as the driver drove and read them, charge-pump bit";
    /// How long the lines stand idle before the first edge (and after the last one) in a
    /// trace that starts at its first edge, so a viewer shows the levels the edge left.
    static constexpr std::int64_t kLeadNs = 10000;

    /// The definitions and the values at #0.
    void Header(std::string_view comment, bool sda, bool scl, bool chargePump);
    /// A timestamp, unless it is the last one written; a time before it counts as that one.
    void Stamp(std::int64_t relNs);
    void Value(bool level, char id);
    /// The last timestamp: at `relNs`, or 1 ns after the final change if that is later.
    void End(std::int64_t relNs);

    std::string& Text() { return text_; }
    std::int64_t LastNs() const { return lastNs_; }

  private:
    std::string text_;
    std::int64_t lastNs_ = 0;
};

} // namespace kestrin::platform
