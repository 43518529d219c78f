#include "sim/Stretcher.h"

#include "platform/Conversion.h"

namespace kestrin::sim {

Stretcher::Stretcher(std::uint8_t adr, std::int64_t holdNs) : adr_(adr), holdNs_(holdNs) {}

std::string Stretcher::Describe() const {
    return "STRETCH at " + platform::IntToHex(adr_, 2);
}

bool Stretcher::OnAddress(std::uint8_t adr, std::int64_t) {
    return Occupies(adr);
}

bool Stretcher::OnWrite(std::uint8_t value, std::int64_t) {
    last_ = value;
    return true;
}

std::uint8_t Stretcher::OnRead(std::int64_t) {
    return last_;
}

void Stretcher::OnByteDone(std::int64_t nowNs) {
    if (holdNs_ <= 0) return;
    // SCL has just fallen after the acknowledge clock: keep it down while we "work".
    PullScl(true);
    SetDeadline(nowNs + holdNs_);
    ++stretches_;
}

void Stretcher::OnDeadline(std::int64_t) {
    PullScl(false);
    SetDeadline(kNoDeadline);
}

} // namespace kestrin::sim
