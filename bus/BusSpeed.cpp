/*
 * Maps a bus speed to the timing mode it is judged by and to and from its option text; the delay
 * loop has no text, so no text parses back to it.
 */
#include "bus/BusSpeed.h"

namespace kestrin::bus {

platform::I2cMode ModeOf(BusSpeed speed) {
    return speed == BusSpeed::Fast ? platform::I2cMode::Fast : platform::I2cMode::Standard;
}

std::optional<BusSpeed> SpeedFromOption(std::string_view text) {
    if (text == "100k") return BusSpeed::Standard;
    if (text == "400k") return BusSpeed::Fast;
    return std::nullopt;
}

std::string_view OptionText(BusSpeed speed) {
    switch (speed) {
    case BusSpeed::Standard:
        return "100k";
    case BusSpeed::Fast:
        return "400k";
    case BusSpeed::DelayLoop:
        break;
    }
    return "";
}

} // namespace kestrin::bus
