/*
 * Converts a wiring map to its selector values and back, and finds built-in wirings by name or by
 * effect. DecodeWiring and EncodeWiring walk the same row table with the same Key layout, which
 * keeps their orders in step, and leave single fields to the small converters. Values out of range
 * are replaced, not reported.
 */
#include "platform/WiringTable.h"

#include "platform/IniFile.h"

namespace kestrin::platform {

namespace {

// Three values to a row: row 3, column 1 is index 10, which is key 11.
std::size_t Key(int row, int column) {
    return static_cast<std::size_t>(row * 3 + column);
}

bool SameLine(const LineEntry& a, const LineEntry& b) {
    // Both masks must be 0; a line unused on one side only goes on to the full comparison.
    if (a.Mask == 0 && b.Mask == 0) return true;
    return a == b;
}

} // namespace

std::uint16_t IndexToPortAdr(int index) {
    return index >= 0 && index <= 2 ? static_cast<std::uint16_t>(index) : 0;
}

int PortAdrToIndex(std::uint16_t portAdr) {
    return portAdr <= 2 ? portAdr : -1;
}

std::uint8_t IndexToMask(int index) {
    // Index 4 gives 1 << 3, mask 0x08, which MaskToIndex turns back into 4.
    return index >= 1 && index <= 8 ? static_cast<std::uint8_t>(1u << (index - 1)) : 0;
}

int MaskToIndex(std::uint8_t mask) {
    for (int bit = 0; bit < 8; ++bit)
        if (mask == (1u << bit)) return bit + 1;
    return 0;
}

bool IndexToInverted(int index) {
    return index != 0;
}

int InvertedToIndex(bool inverted) {
    return inverted ? 1 : 0;
}

// Encoding the result need not give the same selectors: a row of -1, -1, -1 decodes to offset 0,
// mask 0, inverted, and comes back as 0, 0, 1.
SignalMap DecodeWiring(const WiringSelectors& selectors) {
    SignalMap map;
    for (int row = 0; row < kWiringRowCount; ++row) {
        map.*kWiringRows[row] = {IndexToPortAdr(selectors[Key(row, 0)]),
                                 IndexToMask(selectors[Key(row, 1)]),
                                 IndexToInverted(selectors[Key(row, 2)])};
    }
    return map;
}

WiringSelectors EncodeWiring(const SignalMap& map) {
    WiringSelectors selectors{};
    for (int row = 0; row < kWiringRowCount; ++row) {
        const LineEntry& entry = map.*kWiringRows[row];
        selectors[Key(row, 0)] = PortAdrToIndex(entry.PortAdr);
        selectors[Key(row, 1)] = MaskToIndex(entry.Mask);
        selectors[Key(row, 2)] = InvertedToIndex(entry.Inverted);
    }
    return selectors;
}

bool SameWiring(const SignalMap& a, const SignalMap& b) {
    for (const auto row : kWiringRows) {
        if (!SameLine(a.*row, b.*row)) return false;
    }
    return true;
}

std::optional<BuiltInWiring> BuiltInWiringNamed(std::string_view name) {
    for (const BuiltInWiring& wiring : kBuiltInWirings) {
        if (SameName(wiring.name, name)) return wiring;
    }
    return std::nullopt;
}

std::optional<BuiltInWiring> BuiltInWiringOf(const SignalMap& map) {
    for (const BuiltInWiring& wiring : kBuiltInWirings) {
        if (SameWiring(wiring.map, map)) return wiring;
    }
    return std::nullopt;
}

} // namespace kestrin::platform
