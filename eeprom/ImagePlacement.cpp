#include "eeprom/ImagePlacement.h"

#include "eeprom/RecordText.h"
#include "platform/Conversion.h"

namespace kestrin::eeprom {

namespace {

std::string Bytes(std::uint64_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

std::string ChipText(const chips::ChipInfo& chip) {
    return "the " + std::string(chip.name) + " (" + Bytes(chip.size) + ", " +
           ChipAddressText(chip, 0) + " to " + ChipAddressText(chip, chip.size - 1) + ")";
}

void CheckSpan(const chips::ChipInfo& chip, std::uint64_t start, std::uint64_t length) {
    if (start >= chip.size) {
        throw RangeError("start " + ChipAddressText(chip, static_cast<std::uint32_t>(start)) +
                         " is past the end of " + ChipText(chip));
    }
    if (length == 0) throw RangeError("the range is empty: give a size of at least 1");
    if (start + length > chip.size) {
        throw RangeError("the range " + ChipAddressText(chip, static_cast<std::uint32_t>(start)) +
                         " to " +
                         platform::UpperHex(static_cast<std::uint32_t>(start + length - 1), 4) +
                         " (" + Bytes(length) + ") runs past the end of " + ChipText(chip));
    }
}

ChipRange PlaceRaw(const ImageBytes& image, const chips::ChipInfo& chip,
                   const RangeOptions& options, const std::string& file) {
    const std::uint32_t start = options.start.value_or(0);
    if (image.bytes.empty()) throw RangeError("\"" + file + "\" holds no bytes");
    CheckSpan(chip, start, options.size.value_or(1));
    const std::uint64_t room = options.size ? *options.size : chip.size - start;
    std::uint64_t length = image.bytes.size();
    if (length > room) {
        if (!options.cut) {
            const std::string roomText =
                options.size ? "the " + Bytes(room) + " of the range"
                             : "the " + Bytes(room) + " from " + ChipAddressText(chip, start) +
                                   " to the end of the " + std::string(chip.name);
            throw RangeError("\"" + file + "\" holds " + Bytes(length) + ", more than " + roomText);
        }
        length = room;
    }
    // A fill, or a size larger than the image, makes the range the whole room.
    const std::uint64_t rangeLength = (options.fill || options.size) ? room : length;
    CheckSpan(chip, start, rangeLength);
    ChipRange range;
    range.start = start;
    range.bytes.assign(rangeLength, options.fill.value_or(0xFF));
    range.given.assign(rangeLength, options.fill.has_value());
    for (std::uint64_t i = 0; i < length; ++i) {
        range.bytes[i] = image.bytes[i];
        range.given[i] = true;
    }
    return range;
}

ChipRange PlaceRecords(const ImageBytes& image, const chips::ChipInfo& chip,
                       const RangeOptions& options, const std::string& file) {
    const AddressSpan span = ChooseRange(chip, options);
    const std::uint64_t end = std::uint64_t{span.start} + span.length;
    ChipRange range;
    range.start = span.start;
    range.bytes.assign(span.length, options.fill.value_or(0xFF));
    range.given.assign(span.length, options.fill.has_value());
    bool any = false;
    for (std::uint32_t adr = 0; adr < image.bytes.size(); ++adr) {
        if (!image.given[adr]) continue;
        if (adr < span.start || adr >= end) {
            if (options.cut) continue;
            throw RangeError("\"" + file + "\" holds data at " + ChipAddressText(chip, adr) +
                             ", outside the range " + ChipAddressText(chip, span.start) + " to " +
                             ChipAddressText(chip, static_cast<std::uint32_t>(end - 1)));
        }
        range.bytes[adr - span.start] = image.bytes[adr];
        range.given[adr - span.start] = true;
        any = true;
    }
    if (!any) throw RangeError("\"" + file + "\" holds no data for the range");
    return range;
}

} // namespace

AddressSpan ChooseRange(const chips::ChipInfo& chip, const RangeOptions& options) {
    const std::uint32_t start = options.start.value_or(0);
    CheckSpan(chip, start, options.size.value_or(1));
    const std::uint32_t length = options.size ? *options.size : chip.size - start;
    CheckSpan(chip, start, length);
    return {start, length};
}

ChipRange PlaceImage(const ImageBytes& image, ImageFormat format, const chips::ChipInfo& chip,
                     const RangeOptions& options, const std::string& file) {
    return format == ImageFormat::Binary ? PlaceRaw(image, chip, options, file)
                                         : PlaceRecords(image, chip, options, file);
}

std::string ChipAddressText(const chips::ChipInfo& chip, std::uint32_t adr) {
    return platform::UpperHex(adr, chip.size > 0x10000 ? 5 : 4);
}

} // namespace kestrin::eeprom
