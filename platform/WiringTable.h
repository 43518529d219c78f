#pragma once
// The fifteen selector values that describe an adapter's wiring, and the built-in wirings by
// name: one decoder for the profile store and the bench file alike.

#include "platform/SignalMap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrin::platform {

/// Selector values by key 1..15 (index 0 is key 1): five rows of address, bit and inversion.
/// -1 stands for a selector with no item chosen.
inline constexpr int kWiringKeyCount = 15;
inline constexpr int kWiringRowCount = 5;
using WiringSelectors = std::array<int, kWiringKeyCount>;

/// The rows top to bottom: Sda Output, Sda Input, Scl Output, Scl Input, Charge pump.
inline constexpr LineEntry SignalMap::*kWiringRows[kWiringRowCount] = {
    &SignalMap::SdaOut, &SignalMap::SdaIn, &SignalMap::SclOut, &SignalMap::SclIn,
    &SignalMap::ChargePump};

/// Address index 0..2 is the register offset itself. Anything else (no item selected) gives
/// offset 0, so an unset row still addresses a register of this port.
std::uint16_t IndexToPortAdr(int index);
/// The offset as index; an offset outside 0..2 has no item and gives -1.
int PortAdrToIndex(std::uint16_t portAdr);

/// Bit index 1..8 is mask bit index-1; index 0 ("None") and every other value give 0.
std::uint8_t IndexToMask(int index);
/// A mask with exactly one bit set gives its index 1..8; 0 and several bits give 0 ("None").
int MaskToIndex(std::uint8_t mask);

/// Index 0 is "Normal"; every other value, no selection included, counts as inverted.
bool IndexToInverted(int index);
int InvertedToIndex(bool inverted);

/// The map the fifteen selector values give, row by row.
SignalMap DecodeWiring(const WiringSelectors& selectors);
/// The selector values that show a map; a value without an item gives -1 or "None".
WiringSelectors EncodeWiring(const SignalMap& map);

/// Whether two maps drive and read the bus alike. A line with mask 0 is never touched, so its
/// offset and inversion do not count.
bool SameWiring(const SignalMap& a, const SignalMap& b);

struct BuiltInWiring {
    const char* name;
    SignalMap map;
};

inline constexpr std::array<BuiltInWiring, 2> kBuiltInWirings{{
    {kPhilipsStandardName, kPhilipsStandardMap},
    {kMirTronicName, kMirTronicMap},
}};

/// The built-in wiring of that name, upper and lower case alike.
std::optional<BuiltInWiring> BuiltInWiringNamed(std::string_view name);
/// The built-in wiring that works like this map, if any.
std::optional<BuiltInWiring> BuiltInWiringOf(const SignalMap& map);

} // namespace kestrin::platform
