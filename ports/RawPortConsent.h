#pragma once
// Which I/O addresses raw port I/O may touch: a stray write to the interrupt controller (0x20)
// or the PCI configuration register (0xCF8) can hang the machine, so an address that is no
// parallel port the kernel lists and none of the classic ones needs the user's yes first.

#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace kestrin::platform {

/// The bases where PC parallel ports have always sat: 0x278, 0x378 and 0x3BC.
inline constexpr std::uint16_t kClassicParallelBases[] = {0x278, 0x378, 0x3BC};

/// One run's answers. A base covers its three registers, BaseAdr+0 to +2.
class RawPortConsent {
  public:
    /// `listedBases`: the ports the kernel lists, which need no question.
    explicit RawPortConsent(std::span<const std::uint16_t> listedBases = {});

    /// True when the driver may reach `address` by raw I/O: a register of a classic port or
    /// of a base the user allowed.
    bool Allows(std::uint16_t address) const { return allowed_[address]; }
    /// True when choosing `base` needs the user's answer: one of its registers is neither
    /// listed, nor classic, nor allowed, and the user has not answered for it yet. Base 0 is
    /// no port and is never asked about.
    bool NeedsQuestion(std::uint16_t base) const;
    /// The answer given for `base` in this run, if any.
    std::optional<bool> AnswerFor(std::uint16_t base) const;
    /// Records the user's answer; yes allows the base's three registers.
    void Answer(std::uint16_t base, bool allowed);

  private:
    bool Covered(std::uint16_t base) const;

    std::bitset<0x10000> allowed_;
    std::bitset<0x10000> listed_;
    std::bitset<0x10000> answered_;
    std::bitset<0x10000> answeredYes_;
};

/// Whether raw I/O may reach a typed base, for the port choice (bus::ConsentedPortChoice):
/// a base that needs the user's answer is put to `ask` once per base and run, and `consent`
/// keeps the answer. Empty when there is no `consent` (the bench), so every base passes there.
std::function<bool(std::uint16_t base)> ConsentAsking(RawPortConsent* consent,
                                                      std::function<bool(std::uint16_t base)> ask);

/// The window's question, naming the address and the risk.
std::string RawPortQuestion(std::uint16_t base);
inline constexpr const char* kRawPortCaption = "Raw port access";
/// kestrin-cli's refusal without --raw-port.
std::string RawPortRefusal(std::uint16_t base);
/// What raw I/O says when a register it was asked for has no consent.
std::string RawPortBlockedMessage(std::uint16_t address);

} // namespace kestrin::platform
