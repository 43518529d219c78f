/*
 * Translates between port register bits and the levels of the two bus lines, as a signal map wires
 * them. The constructor reduces the map to per-register masks, so that reading a register or
 * testing a write needs no walk through the map. Drive goes from held bits to lines, and
 * ReleasingValues finds contents that let the lines go.
 */
#include "sim/Adapter.h"

namespace kestrin::sim {

namespace {

// Must hold before BitValue is called: the offset indexes a three-element array, and an empty mask
// would always compare as 1.
bool InRegisters(const platform::LineEntry& entry) {
    return entry.PortAdr <= 2 && entry.Mask != 0;
}

// A multi-bit mask counts as 1 only when all its bits are 1, as the driver samples inputs.
bool BitValue(const platform::LineEntry& entry, const std::array<std::uint8_t, 3>& held) {
    return (held[entry.PortAdr] & entry.Mask) == entry.Mask;
}

// With mask 0x02 and Inverted set, a held 0x00 gives bit 0, which differs from Inverted, so the
// line is released; 0x02 pulls it low.
bool Released(const platform::LineEntry& entry, const std::array<std::uint8_t, 3>& held) {
    if (!InRegisters(entry)) return true;
    return BitValue(entry, held) != entry.Inverted;
}

std::uint8_t PresentOne(const platform::LineEntry& entry, int reg, std::uint8_t value, bool level) {
    if (!InRegisters(entry) || entry.PortAdr != reg) return value;
    const bool bit = level != entry.Inverted;
    return bit ? static_cast<std::uint8_t>(value | entry.Mask)
               : static_cast<std::uint8_t>(value & ~entry.Mask);
}

} // namespace

Adapter::Adapter(const platform::SignalMap& map) : map_(map) {
    for (const platform::LineEntry* entry : {&map_.SdaOut, &map_.SclOut, &map_.ChargePump}) {
        if (InRegisters(*entry)) outputBits_[entry->PortAdr] |= entry->Mask;
    }
    for (int reg = 0; reg < 3; ++reg) {
        const auto r = static_cast<std::size_t>(reg);
        for (int levels = 0; levels < 4; ++levels) {
            // The index packs SDA as 2 and SCL as 1; Present must pack them the same way.
            const bool sda = (levels & 2) != 0, scl = (levels & 1) != 0;
            // Each bit either shows the held value or an input: try both held values.
            const auto wired = [&](std::uint8_t held) {
                return PresentOne(map_.SclIn, reg, PresentOne(map_.SdaIn, reg, held, sda), scl);
            };
            // A bit that follows the held value differs between the two results, while an input
            // bit is equal in both. With only SdaIn at this register, mask 0x80, not inverted and
            // SDA high, they are 0x80 and 0xFF: held bits 0x7F, input ones 0x80.
            const std::uint8_t fromZeros = wired(0x00), fromOnes = wired(0xFF);
            heldBits_[r] = static_cast<std::uint8_t>(~fromZeros & fromOnes);
            inputOnes_[static_cast<std::size_t>(levels)][r] = fromZeros & fromOnes;
        }
    }
}

std::array<std::uint8_t, 3> Adapter::ReleasingValues() const {
    std::array<std::uint8_t, 3> held{0x00, 0xFF, 0x00};
    for (const platform::LineEntry* entry : {&map_.SdaOut, &map_.SclOut}) {
        if (!InRegisters(*entry) || entry->PortAdr == 1) continue;
        auto& value = held[entry->PortAdr];
        value = entry->Inverted ? static_cast<std::uint8_t>(value & ~entry->Mask)
                                : static_cast<std::uint8_t>(value | entry->Mask);
    }
    return held;
}

Adapter::Outputs Adapter::Drive(const std::array<std::uint8_t, 3>& held) const {
    Outputs out;
    out.sdaReleased = Released(map_.SdaOut, held);
    out.sclReleased = Released(map_.SclOut, held);
    // Unlike the lines, the charge pump is reported as the raw bit, with Inverted ignored.
    out.chargePump = InRegisters(map_.ChargePump) && BitValue(map_.ChargePump, held);
    return out;
}

} // namespace kestrin::sim
