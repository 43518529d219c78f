/*
 * Decides which I/O addresses raw port access may reach and words the messages about them.
 * Permission is kept per register address, answers per base. The callable from ConsentAsking runs
 * the cycle: NeedsQuestion checks the base, ask gives the reply, Answer records it, and a yes
 * marks the registers in allowed_, the set that Allows reads.
 */
#include "ports/RawPortConsent.h"

#include "platform/Conversion.h"

#include <utility>

namespace kestrin::platform {

namespace {

constexpr int kRegisters = 3;

// The cast also keeps the index inside the 65536-bit sets: base 0xFFFF with offset 2 gives 0x0001.
std::uint16_t Register(std::uint16_t base, int offset) {
    return static_cast<std::uint16_t>(base + offset); // wraps at 0xFFFF as the bus does
}

void MarkRegisters(std::bitset<0x10000>& addresses, std::uint16_t base) {
    for (int r = 0; r < kRegisters; ++r)
        addresses[Register(base, r)] = true;
}

} // namespace

RawPortConsent::RawPortConsent(std::span<const std::uint16_t> listedBases) {
    for (const std::uint16_t base : kClassicParallelBases)
        MarkRegisters(allowed_, base);
    // Kept apart from allowed_: a listed base needs no question, yet Allows stays false for its
    // registers unless they are also classic or allowed by the user.
    for (const std::uint16_t base : listedBases)
        MarkRegisters(listed_, base);
}

bool RawPortConsent::Covered(std::uint16_t base) const {
    for (int r = 0; r < kRegisters; ++r) {
        const std::uint16_t address = Register(base, r);
        // One gap is enough: with only the classic ports, base 0x379 shares 0x379 and 0x37A with
        // 0x378 but fails at 0x37B.
        if (!listed_[address] && !allowed_[address]) return false;
    }
    return true;
}

bool RawPortConsent::NeedsQuestion(std::uint16_t base) const {
    return base != 0 && !answered_[base] && !Covered(base);
}

std::optional<bool> RawPortConsent::AnswerFor(std::uint16_t base) const {
    if (!answered_[base]) return std::nullopt;
    return static_cast<bool>(answeredYes_[base]);
}

void RawPortConsent::Answer(std::uint16_t base, bool allowed) {
    answered_[base] = true;
    answeredYes_[base] = allowed;
    if (allowed) MarkRegisters(allowed_, base);
}

std::function<bool(std::uint16_t base)> ConsentAsking(RawPortConsent* consent,
                                                      std::function<bool(std::uint16_t base)> ask) {
    if (consent == nullptr) return {};
    // consent is captured as a bare pointer and must outlive the returned callable.
    return [consent, ask = std::move(ask)](std::uint16_t base) {
        if (consent->NeedsQuestion(base)) consent->Answer(base, ask(base));
        // A missing answer compares unequal to false, so base 0 and covered bases pass without
        // one; only a recorded no blocks.
        return consent->AnswerFor(base) != false;
    };
}

std::string RawPortQuestion(std::uint16_t base) {
    return "Port " + IntToHex(base, 4) +
           " is no parallel port that the system lists, nor one of the usual ones (0278, 0378, "
           "03BC). Kestrin would write to " +
           IntToHex(base, 4) + " to " + IntToHex(Register(base, 2), 4) +
           " directly; if other hardware sits there (an interrupt controller, the PCI "
           "configuration registers), the machine may hang or lose data.\n\nUse this address?";
}

std::string RawPortRefusal(std::uint16_t base) {
    return "port 0x" + IntToHex(base, 4) +
           " is no parallel port that the system lists nor one of the usual ones (0x0278, "
           "0x0378, 0x03BC); writing there may upset other hardware. Add --raw-port to use it "
           "anyway";
}

std::string RawPortBlockedMessage(std::uint16_t address) {
    return "I/O port 0x" + IntToHex(address, 4) +
           " was not written: it belongs to no listed or usual parallel port and was not "
           "allowed";
}

} // namespace kestrin::platform
