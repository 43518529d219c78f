/*
 * Points the driver at a parallel port, by name if one is found, else by address.
 */
#include "cli/PortText.h"

#include "platform/Conversion.h"

namespace kestrin::cli {

void ApplyPortText(bus::TPI2C& driver, const std::string& text) {
    static constexpr const char* kNames[] = {"LPT1", "LPT2", "LPT3", "LPT4"};
    // The index is cast to TLptType, so kNames must follow that enum's order; of two names the
    // lower wins.
    for (int i = 0; i < 4; ++i) {
        if (text.find(kNames[i]) != std::string::npos) {
            driver.SetPort(static_cast<bus::TLptType>(i));
            return;
        }
    }
    const auto value = static_cast<std::uint32_t>(platform::HexTextToInt(text));
    driver.SetPortAdr(static_cast<std::int16_t>(value & 0xFFFF));
}

} // namespace kestrin::cli
