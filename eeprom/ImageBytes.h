#pragma once
// What an image file gives: bytes by address, and which addresses it gives at all. A raw image
// gives every byte from its start; a HEX or S-record image may leave gaps.

#include <cstdint>
#include <vector>

namespace kestrin::eeprom {

struct ImageBytes {
    /// Byte i belongs to address i (a raw image: offset i from where it is placed).
    std::vector<std::uint8_t> bytes;
    /// given[i]: the file holds a byte for address i. Same length as `bytes`.
    std::vector<bool> given;

    /// Records `value` at `adr`, growing the image as needed.
    void Set(std::uint32_t adr, std::uint8_t value) {
        if (adr >= bytes.size()) {
            bytes.resize(adr + 1, 0xFF);
            given.resize(adr + 1, false);
        }
        bytes[adr] = value;
        given[adr] = true;
    }
    bool Given(std::uint32_t adr) const { return adr < given.size() && given[adr]; }
};

/// The bytes of one range of the chip that a job writes or compares: `bytes[i]` belongs to
/// chip address `start + i`, and only where `given[i]` holds.
struct ChipRange {
    std::uint32_t start = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<bool> given;

    std::uint32_t Length() const { return static_cast<std::uint32_t>(bytes.size()); }
    std::uint32_t GivenCount() const {
        std::uint32_t n = 0;
        for (bool g : given)
            n += g ? 1 : 0;
        return n;
    }
    /// Every byte given: a whole raw image, or a fill.
    static ChipRange Whole(std::uint32_t start, std::vector<std::uint8_t> bytes) {
        ChipRange range{start, std::move(bytes), {}};
        range.given.assign(range.bytes.size(), true);
        return range;
    }
};

} // namespace kestrin::eeprom
