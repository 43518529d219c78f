#pragma once
// Which register bit carries which bus line, and whether the adapter inverts it.

#include <cstdint>

namespace kestrin::platform {

struct LineEntry {
    std::uint16_t PortAdr = 0; ///< register offset added to the base address
    std::uint8_t Mask = 0;     ///< bit mask within that register; 0 means not mapped
    bool Inverted = false;     ///< the adapter inverts the line between bus and register bit

    bool operator==(const LineEntry&) const = default;
};

struct SignalMap {
    LineEntry SclIn;
    LineEntry SclOut;
    LineEntry SdaIn;
    LineEntry SdaOut;
    LineEntry ChargePump;

    bool operator==(const SignalMap&) const = default;
};

/// The driver's own map after construction (the Mir-Tronic wiring).
inline constexpr SignalMap kDefaultSignalMap{
    .SclIn = {0, 0x00, false},
    .SclOut = {0, 0x80, false},
    .SdaIn = {1, 0x80, true},
    .SdaOut = {0, 0x10, true},
    .ChargePump = {0, 0x01, false},
};

/// "Philips Standard": SDA driven by data bit 7 inverted, SCL by control bit 3, both read
/// back on status bits 7 and 3, no charge pump.
inline constexpr SignalMap kPhilipsStandardMap{
    .SclIn = {1, 0x08, false},
    .SclOut = {2, 0x08, false},
    .SdaIn = {1, 0x80, false},
    .SdaOut = {0, 0x80, true},
    .ChargePump = {0, 0x00, false},
};

/// "Mir-Tronic": SDA out on data bit 4 inverted, SCL out on data bit 7, SDA in on status bit 7
/// inverted, no SCL read-back, charge pump on data bit 0.
inline constexpr SignalMap kMirTronicMap = kDefaultSignalMap;

inline constexpr const char* kPhilipsStandardName = "Philips Standard";
inline constexpr const char* kMirTronicName = "Mir-Tronic";

} // namespace kestrin::platform
