#pragma once
// The command-line notation: "s A0 00 s A1 x x p" to command words, result words to text.

#include "bus/TPI2C.h"
#include "platform/MessageService.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

/// A place where a line relies on one of the notation's rules that turn a slip of the keyboard
/// into another transaction. The words stay as the rule makes them; the notice only says so.
struct LanguageNotice {
    enum class Kind {
        DigitsDropped,    ///< "12x": a receive token's digits are dropped, one byte is received
        StopBeforeToken,  ///< "00p": a "p" inside a token stops the word before that token
        OneReceive,       ///< "xx": a second receive letter in one token adds no byte
        StartAfterDigits, ///< "00s A1": an "s" after digits starts those digits' byte
    };
    Kind kind = Kind::DigitsDropped;
    std::size_t position =
        0;                  ///< 0-based: the first dropped digit, the "p", the second "x", the "s"
    std::size_t offset = 0; ///< where that character stands inside `token`
    std::string token;      ///< the token as written, up to its separator ("12x", "00p")
    /// StopBeforeToken: the byte of the word that got the stop; StartAfterDigits: the byte
    /// that got the start. -1 for a stop that found no word before it.
    int byte = -1;
};

/// The notice as one line, naming the 1-based column:
/// "column 6: the "p" in "00p" stops the byte before it (A0), not this one; write "00 p"".
std::string NoticeText(const LanguageNotice& notice);

/// The notice as the receive memo shows it below the result line: a comment ("; column 6:
/// ..."), which no result line can be mistaken for.
std::string NoticeLine(const LanguageNotice& notice);

/// Compiles one command line; `count` 0 means nothing to run. A syntax error is shown through
/// `messages` ("Syntaxerror", caption "Syntax?", the column on a second line) and yields 0;
/// `error`, when given, receives where it stood. Digits beyond 32 bits raise
/// platform::ConversionError naming "$0" + digits. `notices`, when given, receives the places
/// where the line relies on an easily mistyped rule (none for a line that sends nothing).
void CompileLine(std::string_view line, std::int16_t& count, CommandList& words,
                 platform::MessageService& messages, SyntaxErrorInfo* error = nullptr,
                 std::vector<LanguageNotice>* notices = nullptr);

/// A character as a message names it: 'G', or "character 0x09" for one that does not print.
std::string DescribeCharacter(char c);

/// The syntax box's text: the designed "Syntaxerror", and on a second line where it stands
/// ("column 5: 'G'", or "column 3: character 0x09" for what does not print).
std::string SyntaxErrorText(const SyntaxErrorInfo& error);

/// Tells, as a line's characters come one at a time, whether the part that CompileLine drops
/// (everything after the 255th character) holds more than blanks or a comment. Such a line
/// would go over the bus other than written, a token cut at the limit even as another byte
/// ("... 61" sending 06), so the front ends refuse it instead of running the cut.
class LineCutJudge {
  public:
    void Add(char c);
    bool CutLosesCommands() const { return loses_; }

  private:
    std::size_t seen_ = 0;
    bool comment_ = false; // a ';' came: the compiler looks at nothing after it
    bool loses_ = false;
};

/// LineCutJudge over a whole line.
bool CutLosesCommands(std::string_view line);

/// One field per word ("sA0+ ", "r12-p "), every field ending in a blank.
std::string FormatResultLine(std::int16_t count, const CommandList& words);

} // namespace kestrin::console
