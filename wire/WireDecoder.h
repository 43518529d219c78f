#pragma once
// Line changes read as I2C: conditions, bytes, acknowledges, and the timing of each phase.

#include "platform/I2cTiming.h"
#include "platform/LineChange.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrin::wire {

enum class WireEventKind { Start, RepeatedStart, Stop, Address, Data, Ack, Nack, Partial };

/// One thing on the wire, from the change that opens it to the one that closes it (the two
/// are one for a start or a stop). A byte runs from the SCL fall before its first bit (from
/// there its data may be set up) to the fall that ends its eighth bit, its acknowledge on to
/// the fall that ends the ninth, so a transaction's bytes and acknowledges tile its clocks.
struct WireEvent {
    WireEventKind kind = WireEventKind::Start;
    std::int64_t beginNs = 0;
    std::int64_t endNs = 0;
    std::uint8_t value = 0; ///< a byte's value; a partial byte's bits so far, right-aligned
    int bits = 8;           ///< a partial byte's bit count, 1 to 8

    /// What a logic analyser writes on it: "S", "Sr", "P", "A0 W", "A1 R", "00", "ACK",
    /// "NACK", "3 bits?" for a byte cut short.
    std::string Label() const;
    /// A few words for a hover: "start", "address A0, write", "data 00", ...
    std::string Description() const;

    bool operator==(const WireEvent&) const = default;
};

struct WireDecoding {
    std::vector<WireEvent> events;
    /// Every interval the limits judge, in the order they closed, each held to the mode
    /// the run was decoded in.
    std::vector<platform::TimingInterval> timing;
    /// Starts on an idle bus.
    int transactions = 0;
    /// The clock rate inside the transactions, from the median of the periods between
    /// consecutive SCL rises that belong to one byte; none without two such rises.
    std::optional<double> sclHz;

    std::vector<platform::TimingInterval> Violations() const;
};

/// Decodes as a passive listener would: a start or stop from SDA moving while SCL is high, a
/// bit taken at SCL rising and kept when SCL falls with no start or stop in between (the clock
/// pulse of a repeated start or stop carries no data), nine bits a byte with its acknowledge,
/// the first byte after a start the address. Clocks outside a transaction are not decoded.
/// The timing is judged by the minima of `mode`.
WireDecoding DecodeWire(std::span<const platform::LineChange> changes,
                        platform::I2cMode mode = platform::I2cMode::Standard);

/// "tLOW 3.20 us, below 4.70 us"
std::string DescribeInterval(const platform::TimingInterval& interval);

} // namespace kestrin::wire
