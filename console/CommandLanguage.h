#pragma once
// The command-line notation: "s A0 00 s A1 x x p" to command words, result words to text.

#include "bus/TPI2C.h"
#include "platform/MessageService.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrin::console {

/// A 255-character line yields at most one word per character; the two further slots are
/// spare, so the compiler never has to check for a full list.
inline constexpr std::size_t kCommandListSize = 257;
inline constexpr std::size_t kMaxCommandLineLength = 255;
using CommandList = std::array<bus::TBusCmd, kCommandListSize>;

inline constexpr const char* kSyntaxErrorText = "Syntaxerror";
inline constexpr const char* kSyntaxErrorCaption = "Syntax?";

/// Where a syntax error stands: the 0-based position of the character and the character.
struct SyntaxErrorInfo {
    std::size_t position = 0;
    char character = 0;
};

/// Compiles one command line; `count` 0 means nothing to run. A syntax error is shown through
/// `messages` ("Syntaxerror", caption "Syntax?") and yields 0; `error`, when given, receives
/// where it stood. Digits beyond 32 bits raise platform::ConversionError naming "$0" + digits.
void CompileLine(std::string_view line, std::int16_t& count, CommandList& words,
                 platform::MessageService& messages, SyntaxErrorInfo* error = nullptr);

/// One field per word ("sA0+ ", "r12-p "), every field ending in a blank.
std::string FormatResultLine(std::int16_t count, const CommandList& words);

} // namespace kestrin::console
