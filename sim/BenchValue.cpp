/*
 * Converts the text of one bench file entry into the type its key needs, checking both form and
 * range. Each number reader accepts the whole text or throws through Fail, so no value is cut
 * short or clamped to its limit. Fail does not return, which is why the code after a failed test
 * can rely on the value being good.
 */
#include "sim/BenchValue.h"

#include "sim/BenchFileError.h"

#include "platform/Conversion.h"

#include <cctype>

namespace kestrin::sim {

void BenchValue::Fail(const std::string& problem) const {
    throw BenchFileError(file_, line_, platform::PrintableText(problem));
}

std::uint32_t BenchValue::Hex(std::uint32_t max) const {
    const auto bad = [&] {
        Fail(key_ + "=" + value_ + ": '" + value_ + "' is not a hex number up to " +
             platform::IntToHex(max, max > 0xFF ? 4 : 2) + " (hex digits without a prefix)");
    };
    // Eight hex digits fill 32 bits, so longer text is refused before it is converted. The digit
    // test must also come first, as std::stoul would accept a sign, leading spaces or "0x" and
    // ignore trailing text.
    if (value_.empty() || value_.size() > 8) bad();
    if (value_.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) bad();
    const auto value = static_cast<std::uint32_t>(std::stoul(value_, nullptr, 16));
    if (value > max) bad();
    return value;
}

std::int32_t BenchValue::Decimal(std::int32_t min, std::int32_t max) const {
    const auto value = platform::TryStrToInt(value_);
    if (!value) Fail(key_ + "=" + value_ + ": '" + value_ + "' is not a valid integer value");
    if (*value < min || *value > max) {
        Fail(key_ + "=" + value_ + ": outside " + std::to_string(min) + " to " +
             std::to_string(max));
    }
    return *value;
}

bool BenchValue::Switch() const {
    if (value_ == "0") return false;
    if (value_ == "1") return true;
    Fail(key_ + "=" + value_ + ": give 0 (off) or 1 (on)");
}

std::int32_t BenchValue::HalfDegrees(std::int32_t min, std::int32_t max,
                                     const std::string& range) const {
    // Read by hand, since the C library would follow the user's locale and its decimal comma.
    const std::string& t = value_;
    // The sign is kept apart from the digits, as the whole part of "-0.5" is 0 and could not carry
    // it.
    const bool negative = !t.empty() && t[0] == '-';
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    std::int64_t whole = 0, fraction = 0, scale = 1;
    const std::size_t wholeStart = i;
    // The digit limits, four here and six after the point, keep the arithmetic small. A surplus
    // digit is left unread and fails the end-of-text test below, so "12345" is refused, not
    // shortened.
    while (i < t.size() && i - wholeStart < 4 && std::isdigit(static_cast<unsigned char>(t[i]))) {
        whole = whole * 10 + (t[i++] - '0');
    }
    // A digit is required before the point and, if there is a point, after it: ".5" and "25." are
    // both refused.
    bool ok = i > wholeStart;
    if (ok && i < t.size() && t[i] == '.') {
        const std::size_t fractionStart = ++i;
        while (i < t.size() && i - fractionStart < 6 &&
               std::isdigit(static_cast<unsigned char>(t[i]))) {
            fraction = fraction * 10 + (t[i++] - '0');
            scale *= 10;
        }
        ok = i > fractionStart;
    }
    if (!ok || i != t.size()) {
        Fail(key_ + "=" + t + ": '" + t + "' is not a temperature in degC such as 25.0");
    }
    // Rounds in whole numbers: 25.25 has scale 100, so 2 * 2525 = 5050, plus 50, over 100 gives 51
    // half degrees, or 25.5. Adding the sign afterwards turns -25.25 into -51, away from zero as
    // well.
    const std::int64_t scaledTwice = 2 * (whole * scale + fraction);
    const std::int64_t magnitude = (scaledTwice + scale / 2) / scale;
    const std::int64_t half = negative ? -magnitude : magnitude;
    if (half < min || half > max) Fail(key_ + "=" + t + ": outside " + range);
    return static_cast<std::int32_t>(half);
}

std::filesystem::path BenchValue::Path() const {
    std::filesystem::path path(value_);
    // An absolute path stays as given. For a bench file named without a folder, parent_path is
    // empty and the path stays relative to the working directory.
    if (path.is_relative()) path = file_.parent_path() / path;
    return path;
}

} // namespace kestrin::sim
