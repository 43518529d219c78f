#pragma once
// Where on the chip an image goes, and which range a read or an erase covers: every check that
// has to pass before the first byte goes to the chip.

#include "chips/ChipCatalogue.h"
#include "eeprom/ImageBytes.h"
#include "eeprom/ImageFormat.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace kestrin::eeprom {

/// A range or an image that does not fit the chip; nothing was sent to it.
class RangeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct RangeOptions {
    std::optional<std::uint32_t> start; ///< first chip address; default 0
    std::optional<std::uint32_t> size;  ///< bytes; default: the image's, or to the chip's end
    std::optional<std::uint8_t> fill;   ///< gaps (and a short raw image's tail) get this value
    bool cut = false;                   ///< cut an image longer than the range instead of refusing
};

struct AddressSpan {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
};

/// The range a read, verify or erase covers: from `start` (default 0) for `size` bytes
/// (default: to the chip's end). Throws RangeError when it is empty or runs past the chip.
AddressSpan ChooseRange(const chips::ChipInfo& chip, const RangeOptions& options);

/// The chip range an image file fills. A raw image starts at the range's start; a HEX or
/// S-record image keeps its own addresses, and its gaps stay gaps unless a fill is asked for.
/// Throws RangeError with the sizes, naming `file`, when the image does not fit the range.
ChipRange PlaceImage(const ImageBytes& image, ImageFormat format, const chips::ChipInfo& chip,
                     const RangeOptions& options, const std::string& file);

/// "0100" or "1FF00": an address with as many hex digits as the chip's largest needs.
std::string ChipAddressText(const chips::ChipInfo& chip, std::uint32_t adr);

} // namespace kestrin::eeprom
