/*
 * Decodes line changes as they arrive: a clock rise samples SDA, the clock fall commits that bit
 * to shift_ and bits_, and the ninth bit writes the byte's token. A start or stop discards the
 * sampled bit and writes out an unfinished byte before its own token.
 */
#include "sim/BusTranscript.h"

#include "platform/Conversion.h"

namespace kestrin::sim {

void BusTranscript::Token(const std::string& token) {
    if (!text_.empty()) text_ += ' ';
    text_ += token;
}

void BusTranscript::EndPartialByte() {
    if (bits_ == 8) {
        Token(platform::IntToHex(shift_, 2) + "?");
    } else if (bits_ > 0) {
        Token("?" + std::to_string(bits_));
    }
    bits_ = 0;
    shift_ = 0;
}

void BusTranscript::OnLineChange(const LineChange& change) {
    if (keepRaw_) raw_.push_back(change);
    if (change.IsStart() || change.IsStop()) {
        // The clock pulse that carries a start or stop is no data bit.
        bitPending_ = false;
        EndPartialByte();
        Token(change.IsStop() ? "P" : busy_ ? "Sr" : "S");
        // Updated after the token is chosen, since the old value tells Sr from S.
        busy_ = !change.IsStop();
    } else if (change.IsClockRise() && busy_) {
        bitPending_ = true;
        pendingSda_ = change.sda;
    } else if (change.IsClockFall() && bitPending_) {
        // A bit counts once its clock pulse has ended without a condition inside it.
        bitPending_ = false;
        if (bits_ < 8) {
            // The most significant bit comes first: 1 0 1 0 0 0 0 0 ends as A0.
            shift_ = static_cast<std::uint8_t>((shift_ << 1) | (pendingSda_ ? 1 : 0));
            ++bits_;
        } else {
            Token(platform::IntToHex(shift_, 2) + (pendingSda_ ? "-" : "+"));
            bits_ = 0;
            shift_ = 0;
        }
    }
}

std::string BusTranscript::RawText() const {
    std::string text;
    const std::int64_t origin = raw_.empty() ? 0 : raw_.front().timeNs;
    for (const LineChange& c : raw_) {
        text += std::to_string(c.timeNs - origin);
        text += c.sdaChanged ? " SDA " : " SCL ";
        text += (c.sdaChanged ? c.sda : c.scl) ? "1\n" : "0\n";
    }
    return text;
}

// Bits collected so far and busy_ stay, so decoding goes on in mid-transaction.
void BusTranscript::Clear() {
    text_.clear();
    raw_.clear();
}

} // namespace kestrin::sim
