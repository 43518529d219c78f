/*
 * Converts between typed text and 32-bit numbers, and makes text fit to be shown. TryStrToInt
 * holds the parsing rules; StrToInt and HexTextToInt call it and turn an empty result into a
 * ConversionError, whose message passes the text through PrintableText. PrintableText in turn
 * checks each non-ASCII character with Utf8Character and spells what it rejects through IntToHex.
 * The functions share no changing state, so they can be called in any order.
 */
#include "platform/Conversion.h"

#include <cctype>

namespace kestrin::platform {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Nothing left means there were no digits: "", "-", "$" and "0x" all end here.
    if (i == text.size()) return std::nullopt;

    // Accumulate in 64 bits so that overflow past 32 bits is seen, not wrapped.
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit =
            hex ? HexDigitValue(text[i])
                : (std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0' : -1);
        if (digit < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // Tested after every digit, so the value is at most FFFFFFFF before the next
        // multiplication and the 64-bit sum cannot overflow, however long the text is.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    if (hex) {
        // Hex spells a bit pattern: FFFFFFFF is -1.
        auto bits = static_cast<std::uint32_t>(value);
        // Negated as unsigned, where wrapping is defined: "-$1" gives FFFFFFFF, which is -1.
        if (negative) bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }
    if (negative) {
        // The negative side reaches one further than the positive: "-2147483648" fits although
        // "2147483648" does not. The negation is done in 64 bits because that magnitude has no
        // positive 32-bit form.
        if (value > 0x80000000ull) return std::nullopt;
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(value));
    }
    if (value > 0x7FFFFFFFull) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t StrToInt(std::string_view text) {
    if (auto value = TryStrToInt(text)) return *value;
    throw ConversionError(text);
}

std::int32_t HexTextToInt(std::string_view text) {
    // The prefix already chooses hex, so a sign or a second prefix in the typed text is refused:
    // "-1" becomes "$0-1", and "-" is no hex digit.
    const std::string converted = "$0" + std::string(text);
    if (auto value = TryStrToInt(converted)) return *value;
    throw ConversionError(converted, text);
}

namespace {

/// The length of the well-formed UTF-8 character at the start of `text` (2 to 4), its code
/// point in `code`; 0 when the bytes there begin no character: a stray continuation byte, a
/// cut or overlong sequence, a surrogate, or a value past U+10FFFF.
std::size_t Utf8Character(std::string_view text, std::uint32_t& code) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t least = 0;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 29 hex,
        // which is U+00E9.
        code = (code << 6) | (next & 0x3Fu);
    }
    // The lead byte alone does not rule out every bad sequence: E0 80 80 decodes to 0, below the
    // 0x800 that three bytes must reach, and ED A0 80 decodes to the surrogate D800.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    for (const char c : bytes)
        out += "\\x" + IntToHex(static_cast<unsigned char>(c), 2);
}

} // namespace

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F) {
                AppendEscaped(out, text.substr(i, 1));
            } else {
                out += text[i];
            }
            ++i;
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t length = Utf8Character(text.substr(i), code);
        if (length == 0) {
            // No character of UTF-8: shown as the byte, since an 8-bit terminal takes 0x80 to
            // 0x9F alone as the C1 controls.
            AppendEscaped(out, text.substr(i, 1));
            // Only one byte is skipped, so the bytes after a broken lead are judged afresh and a
            // letter following it is kept.
            ++i;
        } else if (code <= 0x9F) {
            AppendEscaped(out, text.substr(i, length)); // a C1 control, U+009B begins a sequence
            i += length;
        } else {
            out += text.substr(i, length);
            i += length;
        }
    }
    return out;
}

std::string IntToHex(std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(static_cast<std::size_t>(digits), '0');
    // Filled from the right, so higher digits that do not fit are dropped: 0x1234 with two digits
    // gives "34".
    for (int i = digits - 1; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return out;
}

std::string UpperHex(std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // The loop body runs before the test, so zero still yields one digit.
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(text.size()) < digits) {
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    }
    return text;
}

int HexDigits(std::int32_t v) {
    if (v < 0) return 8;
    // 64 bits wide because the largest values drive it to 16 to the 8th, past the 32-bit range.
    // For 255 it goes 1, 16, 256 and n ends at 2.
    std::int64_t p = 1;
    int n = 0;
    while (v >= p && n < 8) {
        p *= 16;
        ++n;
    }
    return n == 0 ? 1 : n;
}

} // namespace kestrin::platform
