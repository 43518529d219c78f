// Where an image goes on the chip, and everything refused before a byte is written.
#include "eeprom/ImagePlacement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kestrin::eeprom {
namespace {

// Places small in-memory images on a 24C02 with PlaceImage and checks either the resulting range
// or the exact refusal. Raw numbers its bytes from 0 and Records leaves a gap, which matters
// because a binary image is laid down from the range's start while record formats carry chip
// addresses of their own. The option helpers nest to build each row's RangeOptions. A last test
// calls ChooseRange directly for its defaults and its limits at the end of a 24C256.
ImageBytes Raw(std::size_t n) {
    ImageBytes image;
    for (std::size_t i = 0; i < n; ++i)
        image.Set(static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(i));
    return image;
}

/// Bytes at 0x10..0x13 and 0x20, as a HEX file with a gap would give them.
ImageBytes Records() {
    ImageBytes image;
    for (std::uint32_t a : {0x10u, 0x11u, 0x12u, 0x13u, 0x20u})
        image.Set(a, static_cast<std::uint8_t>(a));
    return image;
}

struct PlaceCase {
    const char* name;
    ImageBytes image;
    ImageFormat format;
    RangeOptions options;
    // The three numbers are checked when error is null; refusal rows just fill them with zeros.
    std::uint32_t start; ///< expected range
    std::uint32_t length;
    // How many bytes of the range the image supplies. It can be smaller than length: the five
    // bytes of Records with default options give length 256 and given 5.
    std::uint32_t given;
    // Null selects the success path of the test. Otherwise the text must match the exception's
    // message completely.
    const char* error; ///< or the refusal
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class Place : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Place, GivesTheRangeOrRefusesWithBothSizes) {
    const PlaceCase& c = GetParam();
    const chips::ChipInfo& chip = *chips::FindChip("24C02");
    if (c.error) {
        try {
            PlaceImage(c.image, c.format, chip, c.options, "img");
            FAIL() << "accepted";
        } catch (const RangeError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        // A refusal leaves no range to look at, so the checks below are for accepted images.
        return;
    }
    const ChipRange range = PlaceImage(c.image, c.format, chip, c.options, "img");
    EXPECT_EQ(range.start, c.start);
    EXPECT_EQ(range.Length(), c.length);
    EXPECT_EQ(range.GivenCount(), c.given);
}

// Sets the start alone; size, cut and fill keep their defaults, and the range then runs to the
// chip's end.
RangeOptions From(std::uint32_t start) {
    RangeOptions o;
    o.start = start;
    return o;
}
RangeOptions Sized(std::uint32_t start, std::uint32_t size) {
    RangeOptions o = From(start);
    o.size = size;
    return o;
}
// Takes the options by value, so helpers can be nested, as in Cut(Sized(0, 0x20)), without
// touching a shared object.
RangeOptions Cut(RangeOptions o) {
    o.cut = true;
    return o;
}
// Filling makes the rest of the range count as given: 10 raw bytes in a range of 32 give 32. Value
// 0 is a real fill and differs from leaving fill unset.
RangeOptions Filled(RangeOptions o, std::uint8_t value) {
    o.fill = value;
    return o;
}

// A range's end is exclusive. Sized(0, 0x20) stops at 001F, so the record byte at 0020 is refused,
// or dropped with cut, which leaves 4 of 5. From 0xF8 a cut raw image keeps 256 - 248 = 8 bytes.
// Cutting does not excuse a range without data: RecordsNoneInRange is still refused.
INSTANTIATE_TEST_SUITE_P(
    Images, Place,
    ::testing::Values(
        PlaceCase{"RawFits", Raw(256), ImageFormat::Binary, {}, 0, 256, 256, nullptr},
        PlaceCase{"RawAtStart", Raw(16), ImageFormat::Binary, From(0xF0), 0xF0, 16, 16, nullptr},
        PlaceCase{"RawTooLong",
                  Raw(300),
                  ImageFormat::Binary,
                  {},
                  0,
                  0,
                  0,
                  "\"img\" holds 300 bytes, more than the 256 bytes from 0000 to the end of the "
                  "24C02"},
        PlaceCase{"RawLongerThanRange", Raw(100), ImageFormat::Binary, Sized(0, 64), 0, 0, 0,
                  "\"img\" holds 100 bytes, more than the 64 bytes of the range"},
        PlaceCase{"RawCut", Raw(300), ImageFormat::Binary, Cut({}), 0, 256, 256, nullptr},
        PlaceCase{"RawCutAtStart", Raw(300), ImageFormat::Binary, Cut(From(0xF8)), 0xF8, 8, 8,
                  nullptr},
        PlaceCase{"RawShortFilled", Raw(10), ImageFormat::Binary, Filled(Sized(0, 32), 0), 0, 32,
                  32, nullptr},
        PlaceCase{"RawShortUnfilled", Raw(10), ImageFormat::Binary, Sized(0, 32), 0, 32, 10,
                  nullptr},
        PlaceCase{"RawEmpty", Raw(0), ImageFormat::Binary, {}, 0, 0, 0, "\"img\" holds no bytes"},
        PlaceCase{"RangePastChip", Raw(10), ImageFormat::Binary, Sized(0xF8, 16), 0, 0, 0,
                  "the range 00F8 to 0107 (16 bytes) runs past the end of the 24C02 (256 bytes, "
                  "0000 to 00FF)"},
        PlaceCase{"StartPastChip", Raw(10), ImageFormat::Binary, From(0x100), 0, 0, 0,
                  "start 0100 is past the end of the 24C02 (256 bytes, 0000 to 00FF)"},
        PlaceCase{"RecordsKeepGaps", Records(), ImageFormat::IntelHex, {}, 0, 256, 5, nullptr},
        PlaceCase{"RecordsFilled", Records(), ImageFormat::IntelHex, Filled({}, 0xFF), 0, 256, 256,
                  nullptr},
        PlaceCase{"RecordsOutsideRange", Records(), ImageFormat::SRecord, Sized(0, 0x20), 0, 0, 0,
                  "\"img\" holds data at 0020, outside the range 0000 to 001F"},
        PlaceCase{"RecordsCutToRange", Records(), ImageFormat::SRecord, Cut(Sized(0, 0x20)), 0,
                  0x20, 4, nullptr},
        PlaceCase{"RecordsNoneInRange", Records(), ImageFormat::SRecord, Cut(Sized(0x40, 0x20)), 0,
                  0, 0, "\"img\" holds no data for the range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChooseRange, DefaultsToTheWholeChipFromTheStart) {
    const chips::ChipInfo& chip = *chips::FindChip("24C256");
    // Empty options mean start 0 and the chip's full size.
    const AddressSpan whole = ChooseRange(chip, {});
    EXPECT_EQ(whole.start, 0u);
    EXPECT_EQ(whole.length, 32768u);
    const AddressSpan tail = ChooseRange(chip, From(0x7FFF));
    EXPECT_EQ(tail.start, 0x7FFFu); // the last byte can be reached
    EXPECT_EQ(tail.length, 1u);
    // 0x7FFF plus 2 is 0x8001, one past the chip's 0x8000 bytes.
    EXPECT_THROW(ChooseRange(chip, Sized(0x7FFF, 2)), RangeError);
    // An explicit size of 0 is an error and is not read as "to the end", which is what an unset
    // size means.
    EXPECT_THROW(ChooseRange(chip, Sized(0, 0)), RangeError);
}

} // namespace
} // namespace kestrin::eeprom
