#pragma once
// Counts and addresses given to options (--size, --start), read as the settings file reads
// whole numbers, with a refusal that says what is wrong: a number too large is not "no number".

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrin::cli {

/// Decimal, or hex after "0x" or "$"; leading blanks and a "+" allowed. Throws UsageError
/// naming `option` and the text: "is too large" past `max` (`range` says what is allowed),
/// "is too small" below `min`, "is no number" for any other text.
std::uint32_t ParseOptionNumber(std::string_view option, std::string_view text, std::uint32_t min,
                                std::uint32_t max, const std::string& range);

} // namespace kestrin::cli
