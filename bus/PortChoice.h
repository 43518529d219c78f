#pragma once
// What a port text means to the driver: a parallel port by name, or a typed hex address. The
// window's port box and kestrin-cli's --port read it the same way, so it lives below both.

#include "bus/TPI2C.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin::bus {

/// The choice a port text makes: a listed port by its name, or else an address.
struct PortChoice {
    std::optional<TLptType> lpt; ///< set when the text names LPT1..LPT4
    std::uint16_t address = 0;   ///< the typed address otherwise; 0 is no port
};

/// "LPT1" to "LPT4" anywhere in the text, this exact case, the first in that order; otherwise
/// the text as hex ("$0" in front, low 16 bits). Raises platform::ConversionError for a text
/// that is neither, naming "$0" and the text.
PortChoice ParsePortText(std::string_view text);

/// What the settings keep for a port text: the LPT name it contains, or the text itself.
std::string PortChoiceToStore(std::string_view text);

/// A port list item: "LPT1 0378" (the name, one blank, the base as four hex digits).
std::string PortListItemText(int index, std::uint16_t base);

/// What the status bar says about the port the driver uses: "port in use: LPT1 0378", a typed
/// "port in use: 0278", "port in use: LPT3, not present" or "port in use: none".
std::string PortInUseText(TLptType port, std::uint16_t portAdr);

/// Whether the driver may reach a typed base; it may ask the user (see
/// platform::ConsentAsking for the real ports' consent).
using PortConsent = std::function<bool(std::uint16_t base)>;

/// The choice as it may be applied. A typed address that `consent` refuses becomes no port at
/// all (address 0), so nothing is written to it. Names of listed ports pass as they are, and
/// so does every choice without a `consent` (the bench, where no address reaches hardware).
PortChoice ConsentedPortChoice(const PortChoice& choice, const PortConsent& consent);

/// Applies the choice to the driver (by name or by address) without a bus check.
void ApplyPortChoice(TPI2C& driver, const PortChoice& choice);

} // namespace kestrin::bus
