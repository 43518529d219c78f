/*
 * Turns port text into a listed port or a typed address, and applies that choice to the driver.
 * ParsePortText makes the choice, ConsentedPortChoice may reduce it to no port, and
 * ApplyPortChoice hands it on, so consent has to be settled before applying. The remaining
 * functions build the texts to store and show.
 */
#include "bus/PortChoice.h"

#include "platform/Conversion.h"

#include <array>

namespace kestrin::bus {

namespace {

// The order must match TLptType's values, because an index into this table is cast to that type
// and back.
constexpr std::array<const char*, 4> kLptNames{"LPT1", "LPT2", "LPT3", "LPT4"};

std::optional<int> NamedLpt(std::string_view text) {
    for (int i = 0; i < static_cast<int>(kLptNames.size()); ++i) {
        if (text.find(kLptNames[static_cast<std::size_t>(i)]) != std::string_view::npos) return i;
    }
    return std::nullopt;
}

} // namespace

PortChoice ParsePortText(std::string_view text) {
    PortChoice choice;
    if (const auto index = NamedLpt(text)) {
        choice.lpt = static_cast<TLptType>(*index);
        return choice;
    }
    // Only the low 16 bits address a port; the 32-bit read makes "10378" port 0x0378.
    choice.address = static_cast<std::uint16_t>(platform::HexTextToInt(text));
    return choice;
}

std::string PortChoiceToStore(std::string_view text) {
    if (const auto index = NamedLpt(text)) return kLptNames[static_cast<std::size_t>(*index)];
    return std::string(text);
}

std::string PortListItemText(int index, std::uint16_t base) {
    // An index outside 0 to 3 throws std::out_of_range; a negative one becomes a huge size_t
    // first.
    return std::string(kLptNames.at(static_cast<std::size_t>(index))) + " " +
           platform::IntToHex(base, 4);
}

std::string PortInUseText(TLptType port, std::uint16_t portAdr) {
    const auto index = static_cast<std::size_t>(port);
    const bool listed = index < kLptNames.size();
    std::string text = "port in use: ";
    if (listed) {
        text += kLptNames[index];
        return text + (portAdr != 0 ? " " + platform::IntToHex(portAdr, 4) : ", not present");
    }
    return text + (portAdr != 0 ? platform::IntToHex(portAdr, 4) : "none");
}

PortChoice ConsentedPortChoice(const PortChoice& choice, const PortConsent& consent) {
    if (choice.lpt || !consent) return choice;
    return consent(choice.address) ? choice : PortChoice{};
}

void ApplyPortChoice(TPI2C& driver, const PortChoice& choice) {
    if (choice.lpt) {
        driver.SetPort(*choice.lpt);
    } else {
        // The signed cast keeps all 16 bits: 0xD010 goes in as a negative number, and the driver
        // casts it back before forming register addresses.
        driver.SetPortAdr(static_cast<std::int16_t>(choice.address));
    }
}

} // namespace kestrin::bus
