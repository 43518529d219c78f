/*
 * Turns time-ordered changes of SDA and SCL into I2C events, phase timings and a clock rate.
 * DecodeWire feeds each change to a Decoder, which hands it to the timing meter and then to its
 * own state machine: a start opens the bus, bits collect into a byte, the ninth closes it, and a
 * stop closes the bus. Finish must follow the last change, since it emits a byte still open and
 * works out the rate. The remaining functions filter or word the results.
 */
#include "wire/WireDecoder.h"

#include "platform/Conversion.h"

#include <algorithm>
#include <cstdio>

namespace kestrin::wire {

using platform::LineChange;

namespace {

std::string Hex(std::uint8_t value) {
    return platform::IntToHex(value, 2);
}

std::string Micro(std::int64_t ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f us", static_cast<double>(ns) / 1000.0);
    return text;
}

/// The running state of one byte: its bits, and when it and its current bit began.
struct ByteState {
    int bits = 0; ///< bits kept so far, 0 to 9
    std::uint16_t shift = 0;
    bool pending = false; ///< SCL is high on a bit not yet kept
    bool pendingSda = false;
    std::int64_t beginNs = 0; ///< the SCL fall before the first bit, where its data may move
    std::int64_t lastRiseNs = 0;
    std::int64_t eighthFallNs = 0;
    bool isAddress = true;
};

class Decoder {
  public:
    Decoder(WireDecoding& out, platform::I2cMode mode) : out_(out), meter_(mode) {}

    void On(const LineChange& c) {
        // The meter sees each change, even those the state machine ignores while the bus is idle.
        // S P S Sr P counts as two transactions: the repeated start adds none.
        if (meter_.OnLineChange(c, [this](const platform::TimingInterval& interval) {
                out_.timing.push_back(interval);
            })) {
            ++out_.transactions;
        }

        if (c.IsStart()) {
            CutShort(c.timeNs);
            Add(busy_ ? WireEventKind::RepeatedStart : WireEventKind::Start, c.timeNs, c.timeNs);
            // Stands in until SCL falls, so that the first bit cannot begin before its start.
            lastFallNs_ = c.timeNs;
            busy_ = true;
            byte_ = ByteState{};
            byte_.isAddress = true;
        } else if (c.IsStop()) {
            if (!busy_) return;
            CutShort(c.timeNs);
            Add(WireEventKind::Stop, c.timeNs, c.timeNs);
            busy_ = false;
            byte_ = ByteState{};
        } else if (!busy_) {
            return;
        } else if (c.IsClockRise()) {
            // The level is sampled on the rise but kept only on the fall. SCL also rises before a
            // stop or a repeated start; SDA then moves while SCL is high and the pending bit is
            // dropped, so three clocks and a stop give 3 bits, not 4.
            byte_.pending = true;
            byte_.pendingSda = c.sda;
            if (byte_.bits == 0) byte_.beginNs = lastFallNs_;
            // Only rises within one byte are paired, so a pause between bytes does not count as a
            // period.
            if (byte_.bits > 0) periods_.push_back(c.timeNs - byte_.lastRiseNs);
            byte_.lastRiseNs = c.timeNs;
        } else if (c.IsClockFall()) {
            if (byte_.pending) {
                byte_.pending = false;
                Keep(c.timeNs);
            }
            lastFallNs_ = c.timeNs;
        }
    }

    void Finish(std::int64_t endNs) {
        CutShort(endNs);
        if (!periods_.empty()) {
            // The median keeps a few stretched clocks from shifting the rate: a median of 10000 ns
            // gives 100000 Hz. Without periods the rate stays unset.
            std::nth_element(periods_.begin(), periods_.begin() + periods_.size() / 2,
                             periods_.end());
            const std::int64_t median = periods_[periods_.size() / 2];
            if (median > 0) out_.sclHz = 1e9 / static_cast<double>(median);
        }
    }

  private:
    void Add(WireEventKind kind, std::int64_t begin, std::int64_t end, std::uint8_t value = 0,
             int bits = 8) {
        out_.events.push_back({kind, begin, end, value, bits});
    }

    void Keep(std::int64_t fallNs) {
        if (byte_.bits < 8) {
            // The most significant bit comes first: 1, 0, 1, 0 and four zeros make A0.
            byte_.shift =
                static_cast<std::uint16_t>((byte_.shift << 1) | (byte_.pendingSda ? 1 : 0));
            if (++byte_.bits == 8) byte_.eighthFallNs = fallNs;
            return;
        }
        // The ninth bit: the acknowledge closes the byte.
        const auto value = static_cast<std::uint8_t>(byte_.shift);
        Add(byte_.isAddress ? WireEventKind::Address : WireEventKind::Data, byte_.beginNs,
            byte_.eighthFallNs, value);
        Add(byte_.pendingSda ? WireEventKind::Nack : WireEventKind::Ack, byte_.eighthFallNs,
            fallNs);
        // Bytes after the first are data until the next start sets the address flag again.
        byte_ = ByteState{};
        byte_.isAddress = false;
    }

    /// A start, a stop or the end of the recording before the ninth bit.
    void CutShort(std::int64_t atNs) {
        // With no bit kept there is nothing to report, as right after an acknowledge. Otherwise
        // the value holds the bits so far, right-aligned: three ones give 07.
        if (!busy_ || byte_.bits == 0) return;
        Add(WireEventKind::Partial, byte_.beginNs, atNs, static_cast<std::uint8_t>(byte_.shift),
            byte_.bits);
        byte_ = ByteState{};
    }

    WireDecoding& out_;
    platform::TimingMeter meter_;
    ByteState byte_;
    bool busy_ = false;
    std::int64_t lastFallNs_ = 0;
    std::vector<std::int64_t> periods_;
};

} // namespace

std::string WireEvent::Label() const {
    switch (kind) {
    case WireEventKind::Start:
        return "S";
    case WireEventKind::RepeatedStart:
        return "Sr";
    case WireEventKind::Stop:
        return "P";
    case WireEventKind::Address:
        // The byte is shown whole, with its direction bit: A1 reads "A1 R".
        return Hex(value) + ((value & 1) ? " R" : " W");
    case WireEventKind::Data:
        return Hex(value);
    case WireEventKind::Ack:
        return "ACK";
    case WireEventKind::Nack:
        return "NACK";
    case WireEventKind::Partial:
        return bits == 8 ? Hex(value) + "?"
                         : std::to_string(bits) + (bits == 1 ? " bit?" : " bits?");
    }
    return {};
}

std::string WireEvent::Description() const {
    switch (kind) {
    case WireEventKind::Start:
        return "start";
    case WireEventKind::RepeatedStart:
        return "repeated start";
    case WireEventKind::Stop:
        return "stop";
    case WireEventKind::Address:
        return "address " + Hex(value) + ((value & 1) ? ", read" : ", write");
    case WireEventKind::Data:
        return "data " + Hex(value);
    case WireEventKind::Ack:
        return "acknowledged (SDA low on the ninth clock)";
    case WireEventKind::Nack:
        return "not acknowledged (SDA high on the ninth clock)";
    case WireEventKind::Partial:
        return "a byte cut short after " + std::to_string(bits) + " bit" + (bits == 1 ? "" : "s");
    }
    return {};
}

std::vector<platform::TimingInterval> WireDecoding::Violations() const {
    std::vector<platform::TimingInterval> shortOnes;
    for (const platform::TimingInterval& interval : timing)
        if (interval.TooShort()) shortOnes.push_back(interval);
    return shortOnes;
}

WireDecoding DecodeWire(std::span<const LineChange> changes, platform::I2cMode mode) {
    WireDecoding decoding;
    Decoder decoder(decoding, mode);
    for (const LineChange& change : changes)
        decoder.On(change);
    // A byte still open ends at the last change.
    decoder.Finish(changes.empty() ? 0 : changes.back().timeNs);
    return decoding;
}

std::string DescribeInterval(const platform::TimingInterval& interval) {
    const platform::TimingLimit& limit = platform::LimitOf(interval.parameter);
    std::string text = std::string(limit.name) + " " + Micro(interval.DurationNs());
    // A tLOW of 2000 ns against 4700 reads "tLOW 2.00 us, below 4.70 us".
    text += interval.TooShort() ? ", below " : ", at least ";
    text += Micro(interval.MinimumNs());
    return text;
}

} // namespace kestrin::wire
