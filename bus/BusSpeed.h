#pragma once
// The two ways the driver times the bus, and their names in options and settings.

#include "platform/I2cTiming.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrin::bus {

/// How the driver times the bus: by the calibrated delay loop, or by the clock at the
/// standard or fast mode's minima.
enum class BusSpeed : std::uint8_t {
    DelayLoop, ///< DelayCount rounds after each line write and before each sample
    Standard,  ///< clocked, at most 100 kHz
    Fast,      ///< clocked, at most 400 kHz
};

/// The mode whose minima a run at `speed` is judged by; the delay loop aims at standard mode.
platform::I2cMode ModeOf(BusSpeed speed);

/// "100k" or "400k", as command lines give a clocked speed; nothing for any other text.
std::optional<BusSpeed> SpeedFromOption(std::string_view text);
/// "100k" or "400k" for a clocked speed, "" for the delay loop.
std::string_view OptionText(BusSpeed speed);

} // namespace kestrin::bus
