// The number rules on any text: a typed hex value is "$0" and the text read as a number, its
// error quotes exactly that, hex written with N digits reads back as the value's low 4N bits,
// and decimal text of any 32-bit number reads back as that number.

#include "FuzzCheck.h"

#include "platform/Conversion.h"

#include <cctype>

namespace {

using kestrin::fuzz::Require;
namespace platform = kestrin::platform;

// Walks all 256 character codes and holds the table to std::isxdigit. The loop variable stays an
// int from 0 to 255, the range isxdigit accepts, while the cast hands HexDigitValue the same code
// as a char.
void CheckDigitTable() {
    for (int c = 0; c < 256; ++c) {
        const int value = platform::HexDigitValue(static_cast<char>(c));
        Require((value >= 0) == (std::isxdigit(c) != 0), "hex digits are 0-9, A-F, a-f");
        if (value >= 0) Require(value < 16, "a digit's value is below 16");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static's initialiser runs once per process, so the table is checked on the first input and
    // costs nothing on later ones.
    static const bool checked = (CheckDigitTable(), true);
    (void)checked;
    kestrin::fuzz::Input input(data, size);
    const std::uint32_t number = input.Word();
    // Gives 1 to 8 digits: a byte of 0x0B is 11, 11 % 8 is 3, so 4 digits.
    const int digits = input.Byte() % 8 + 1;
    const std::string text(input.Rest());

    // Read before the try block so that both outcomes can be compared with it: a value must match,
    // an exception needs an empty optional.
    const auto tried = platform::TryStrToInt("$0" + text);
    try {
        const std::int32_t value = platform::HexTextToInt(text);
        Require(tried && *tried == value, "a typed hex value reads as $0 and the text");
    } catch (const platform::ConversionError& e) {
        Require(!tried, "only a text that does not read raises");
        Require(std::string(e.what()) ==
                    "'" + platform::PrintableText("$0" + text) + "' is not a valid integer value",
                "the error quotes $0 and the text");
    }
    try {
        const std::int32_t value = platform::StrToInt(text);
        // An empty optional never equals a value, so this also fails when TryStrToInt refuses a
        // text StrToInt accepts.
        Require(platform::TryStrToInt(text) == value, "StrToInt reads as TryStrToInt");
    } catch (const platform::ConversionError& e) {
        Require(!platform::TryStrToInt(text), "StrToInt raises only where TryStrToInt fails");
        Require(std::string(e.what()) ==
                    "'" + platform::PrintableText(text) + "' is not a valid integer value",
                "the error quotes the text");
    }

    const std::string hex = platform::IntToHex(number, digits);
    Require(hex.size() == static_cast<std::size_t>(digits), "hex has the digits asked for");
    for (char c : hex) {
        Require(platform::HexDigitValue(c) >= 0 && !std::islower(static_cast<unsigned char>(c)),
                "upper-case hex digits");
    }
    // Eight digits are handled apart because shifting a 32-bit 1 by 32 is undefined. With 4 digits
    // the mask is 0xFFFF, so 0x12345678 must read back as 0x5678.
    const std::uint32_t mask = digits == 8 ? 0xFFFFFFFFu : (1u << (4 * digits)) - 1;
    // Compared as unsigned, since eight digits with the top bit set read back as a negative
    // number.
    Require(static_cast<std::uint32_t>(platform::HexTextToInt(hex)) == (number & mask),
            "hex reads back as the value's low bits");
    Require(platform::TryStrToInt("0x" + hex) == static_cast<std::int32_t>(number & mask),
            "0x and the digits read as the same value");
    const auto signedNumber = static_cast<std::int32_t>(number);
    Require(platform::TryStrToInt(std::to_string(signedNumber)) == signedNumber,
            "decimal text reads back as its number");
    return 0;
}
