#pragma once
// What the port box text means: a parallel port by name, or a typed hex address.

#include "bus/TPI2C.h"
#include "ports/RawPortConsent.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin::console {

/// The choice a port box text makes: a listed port by its name, or else an address.
struct PortChoice {
    std::optional<bus::TLptType> lpt; ///< set when the text names LPT1..LPT4
    std::uint16_t address = 0;        ///< the typed address otherwise; 0 is no port
};

/// "LPT1" to "LPT4" anywhere in the text, this exact case, the first in that order; otherwise
/// the text as hex ("$0" in front, low 16 bits). Raises platform::ConversionError for a text
/// that is neither, naming "$0" and the text.
PortChoice ParsePortBoxText(std::string_view text);

/// What the settings keep for a port box text: the LPT name it contains, or the text itself.
std::string PortChoiceToStore(std::string_view text);

/// A port list item: "LPT1 0378" (the name, one blank, the base as four hex digits).
std::string PortListItemText(int index, std::uint16_t base);

/// What the status bar says about the port the driver uses: "port in use: LPT1 0378", a typed
/// "port in use: 0278", "port in use: LPT3, not present" or "port in use: none".
std::string PortInUseText(bus::TLptType port, std::uint16_t portAdr);

/// The choice as it may be applied. A typed address that raw I/O could reach only with the
/// user's consent is put to `ask` once per address and run (`consent` keeps the answer); a
/// refused one becomes no port at all (address 0), so nothing is written to it. Names of
/// listed ports, the classic bases and every choice on the bench (no `consent`) pass as they
/// are.
PortChoice ConsentedPortChoice(const PortChoice& choice, platform::RawPortConsent* consent,
                               const std::function<bool(std::uint16_t base)>& ask);

/// Applies the choice to the driver (by name or by address) without a bus check.
void ApplyPortChoice(bus::TPI2C& driver, const PortChoice& choice);

} // namespace kestrin::console
