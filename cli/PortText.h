#pragma once
// A port as the user types it: an LPT name anywhere in the text, or a hex address.

#include "bus/TPI2C.h"

#include <string>

namespace kestrin::cli {

/// "LPT1" to "LPT4" (this case, anywhere in the text) choose by name; anything else is read
/// as hex ("$0" in front) and its low 16 bits become the address. Raises ConversionError.
void ApplyPortText(bus::TPI2C& driver, const std::string& text);

} // namespace kestrin::cli
