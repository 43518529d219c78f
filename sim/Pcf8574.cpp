/*
 * Models the expander around one output latch: a written byte replaces it at once, and each byte
 * read combines the latch with the pin levels of that moment.
 */
#include "sim/Pcf8574.h"

#include "platform/Conversion.h"

namespace kestrin::sim {

Pcf8574::Pcf8574(std::uint8_t adr, std::uint8_t pins) : adr_(adr), pins_(pins) {}

std::string Pcf8574::Describe() const {
    return "PCF8574 at " + platform::IntToHex(adr_, 2);
}

bool Pcf8574::OnAddress(std::uint8_t adr, std::int64_t) {
    return Occupies(adr);
}

bool Pcf8574::OnWrite(std::uint8_t value, std::int64_t) {
    latch_ = value;
    return true;
}

std::uint8_t Pcf8574::OnRead(std::int64_t) {
    return PortLevels();
}

} // namespace kestrin::sim
