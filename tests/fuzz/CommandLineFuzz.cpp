// CompileLine and FormatResultLine on any line: what compiles is one whole transaction whose
// words do not depend on what the list held before, a canonical spelling of those words
// compiles to the same words, a syntax error points at a character that is no command, and
// every result field reads back as the word it was made from.

#include "FuzzCheck.h"

#include "console/CommandLanguage.h"
#include "platform/Conversion.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

using kestrin::bus::bcAck;
using kestrin::bus::bcRead;
using kestrin::bus::bcStart;
using kestrin::bus::bcStop;
using kestrin::bus::TBusCmd;
using kestrin::console::CommandList;
using kestrin::fuzz::Require;

// Takes the place of the user's message windows while a line compiles. It counts the messages and
// checks their wording as they arrive, and it answers each question or file dialog as if it had
// been cancelled.
class CountingMessages final : public kestrin::platform::MessageService {
  public:
    void ShowMessage(const std::string& text, const std::string& caption) override {
        ++shown;
        // rfind with position 0 can match only at the very start, so this is a prefix test; the
        // column number that follows is left unchecked.
        Require(text.rfind(std::string(kestrin::console::kSyntaxErrorText) + "\ncolumn ", 0) == 0,
                "only the syntax error is shown, with its column");
        Require(caption == kestrin::console::kSyntaxErrorCaption, "syntax error caption");
    }
    bool Confirm(const std::string&, const std::string&) override { return false; }
    std::optional<std::string>
    GetOpenFileName(const kestrin::platform::FileDialogOptions&) override {
        return std::nullopt;
    }
    std::optional<std::string>
    GetSaveFileName(const kestrin::platform::FileDialogOptions&) override {
        return std::nullopt;
    }
    int shown = 0;
};

// The fuzzer's own statement of the command alphabet: hex digits, s, p, x and r in either case,
// and the separators, blank included. It is used both ways: a reported error character must fail
// it, and everything before that character must pass it.
bool IsCommandCharacter(char c) {
    return kestrin::platform::HexDigitValue(c) >= 0 ||
           std::string_view("sSpPxXrR ;,.:").find(c) != std::string_view::npos;
}

// What one compile left behind. Only the first count entries of words belong to the result; the
// comparisons never look past them.
struct Compiled {
    std::int16_t count = 0;
    CommandList words{};
    int syntaxErrors = 0;
    kestrin::console::SyntaxErrorInfo error{};
    bool conversionError = false;
    std::vector<kestrin::console::LanguageNotice> notices;
};

// Fills the whole list with a known pattern before compiling, so that a word the compiler counts
// but does not write shows up when runs with different fills are compared.
Compiled Compile(std::string_view line, TBusCmd fill) {
    Compiled out;
    out.words.fill(fill);
    CountingMessages messages;
    try {
        kestrin::console::CompileLine(line, out.count, out.words, messages, &out.error,
                                      &out.notices);
    } catch (const kestrin::platform::ConversionError& e) {
        // Recorded rather than passed on: raising this error is an allowed outcome, and the caller
        // checks that it does not depend on the fill.
        out.conversionError = true;
        const std::string what = e.what();
        Require(what.rfind("'$0", 0) == 0, "a conversion error quotes $0 and the digits");
    }
    out.syntaxErrors = messages.shown;
    return out;
}

// One spelling of the words that the compiler must read back as the same words.
std::string Spell(std::int16_t count, const CommandList& words) {
    std::string line;
    for (std::int16_t i = 0; i < count; ++i) {
        const TBusCmd w = words[static_cast<std::size_t>(i)];
        // The start of the first word is left unwritten because the compiler has to supply it. A0
        // with start, 10, A1 with start, then a receive with stop is spelled "A0 10 sA1 x p ".
        if (i > 0 && (w & bcStart) != 0) line += 's';
        // The x drops the low byte, which loses nothing because the caller has already required FF
        // in every receive word.
        line += (w & bcRead) != 0 ? std::string("x") : kestrin::platform::IntToHex(w & 0xFF, 2);
        line += ' ';
        if ((w & bcStop) != 0) line += "p ";
    }
    return line;
}

// Reads the text back field by field: optional s, optional r, two digits, + or -, optional p, a
// blank. "sA0+ 00+p " gives A0 with start and acknowledge, then 00 with acknowledge and stop.
void CheckResultLine(std::int16_t count, const CommandList& words) {
    const std::string text = kestrin::console::FormatResultLine(count, words);
    std::size_t at = 0;
    for (std::int16_t i = 0; i < count; ++i) {
        const TBusCmd w = words[static_cast<std::size_t>(i)];
        TBusCmd read = 0;
        if (at < text.size() && text[at] == 's') read |= bcStart, ++at;
        if (at < text.size() && text[at] == 'r') read |= bcRead, ++at;
        // Has to come before the digits and the mark are read, as it keeps all three indexes
        // inside the text.
        Require(at + 3 <= text.size(), "a result field has two digits and a mark");
        const int hi = kestrin::platform::HexDigitValue(text[at]);
        const int lo = kestrin::platform::HexDigitValue(text[at + 1]);
        Require(hi >= 0 && lo >= 0 && !std::islower(static_cast<unsigned char>(text[at])) &&
                    !std::islower(static_cast<unsigned char>(text[at + 1])),
                "two upper-case hex digits");
        // The digits 'A' and '0' give 10 * 16 + 0 = 0xA0.
        read |= static_cast<TBusCmd>(hi * 16 + lo);
        Require(text[at + 2] == '+' || text[at + 2] == '-', "an acknowledge mark");
        if (text[at + 2] == '+') read |= bcAck;
        at += 3;
        if (at < text.size() && text[at] == 'p') read |= bcStop, ++at;
        Require(at < text.size() && text[at] == ' ', "every field ends in a blank");
        ++at;
        Require(read == (w & (bcStart | bcRead | bcAck | bcStop | 0xFF)), "a field reads back");
    }
    // With a count of 0 this requires an empty text.
    Require(at == text.size(), "one field per word, nothing more");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kestrin::fuzz::Input input(data, size);
    // Taken off the front of the input before the rest becomes the line, so acknowledge bits and
    // line text vary independently.
    const std::uint32_t acks = input.Word();
    const std::string_view line = input.Rest();
    // CompileLine is handed the full line, but whatever it reports is checked against this cut, so
    // nothing past the length limit may have an effect.
    const std::string_view cut = line.substr(0, kestrin::console::kMaxCommandLineLength);

    // The two fills are complements: any bit the compiler leaves untouched in a counted word is 0
    // in one run and 1 in the other.
    const Compiled a = Compile(line, 0x0000);
    const Compiled b = Compile(line, 0xFFFF);
    Require(a.conversionError == b.conversionError, "the same line raises the same way");
    if (a.conversionError) return 0;
    Require(a.count == b.count, "the count does not depend on the list's old contents");
    Require(std::equal(a.words.begin(), a.words.begin() + a.count, b.words.begin()),
            "the words do not depend on the list's old contents");
    Require(a.count >= 0 && static_cast<std::size_t>(a.count) <= cut.size(),
            "at most one word per character of the line");

    // Notices only say what the rules did: the words are those of a compile without them.
    {
        CommandList plain{};
        // Starts at -1, which a.count was just shown not to be, so a compile that never sets the
        // count fails the comparison.
        std::int16_t plainCount = -1;
        CountingMessages quiet;
        kestrin::console::CompileLine(line, plainCount, plain, quiet);
        Require(plainCount == a.count &&
                    std::equal(a.words.begin(), a.words.begin() + a.count, plain.begin()),
                "notices change no word");
    }
    Require(a.count > 0 || a.notices.empty(), "a line that sends nothing has no notice");
    for (const kestrin::console::LanguageNotice& notice : a.notices) {
        // The token starts at position minus offset: a notice at position 6 with offset 2 and a
        // token of three characters must match the three characters from position 4.
        Require(notice.position < cut.size() && notice.offset < notice.token.size() &&
                    cut.substr(notice.position - notice.offset, notice.token.size()) ==
                        notice.token,
                "a notice points into its token, which stands in the line");
        Require(kestrin::console::NoticeText(notice).rfind("column ", 0) == 0,
                "a notice names its column");
    }

    if (a.syntaxErrors > 0) {
        Require(a.syntaxErrors == 1 && a.count == 0, "a syntax error runs nothing");
        Require(a.error.position < cut.size() && cut[a.error.position] == a.error.character,
                "the error names its character and where it stands");
        Require(!IsCommandCharacter(a.error.character), "the error character is no command");
        // Together with the check above, this makes the reported character the first one in the
        // line that is no command.
        Require(std::all_of(cut.begin(), cut.begin() + a.error.position, IsCommandCharacter),
                "everything before the error is a command");
        return 0;
    }
    if (a.count > 0) {
        Require((a.words[0] & bcStart) != 0, "a transaction starts with a start");
        Require((a.words[a.count - 1] & bcStop) != 0, "a transaction ends with a stop");
    }
    for (std::int16_t i = 0; i < a.count; ++i) {
        const TBusCmd w = a.words[static_cast<std::size_t>(i)];
        Require((w & ~(bcStart | bcRead | bcStop | 0xFF)) == 0, "no bit but start, read, stop");
        Require((w & bcRead) == 0 || (w & 0xFF) == 0xFF, "a receive word sends FF");
        // The first word is exempt because it must carry the start even when it is a receive.
        // Later, a start mark may not land on a receive word.
        Require(i == 0 || (w & (bcRead | bcStart)) != (bcRead | bcStart),
                "a start mark waits for a byte sent");
    }

    // Only a spelling that fits one line says anything: a longer one is cut like any line.
    if (const std::string spelled = Spell(a.count, a.words);
        spelled.size() <= kestrin::console::kMaxCommandLineLength) {
        // A third fill, different from the two before, so the match cannot come from words left
        // over in the list.
        const Compiled again = Compile(spelled, 0x5555);
        Require(!again.conversionError && again.syntaxErrors == 0, "the spelling compiles");
        Require(again.count == a.count &&
                    std::equal(a.words.begin(), a.words.begin() + a.count, again.words.begin()),
                "the spelling compiles to the same words");
        Require(again.notices.empty(), "the plain spelling leans on no rule");
    }

    // As the bus would hand them back: some bytes acknowledged.
    CommandList answered = a.words;
    // The 32 bits repeat on longer lines, word 32 using bit 0 again; the remainder also keeps the
    // shift below the width of the type.
    for (std::int16_t i = 0; i < a.count; ++i) {
        if ((acks >> (i % 32)) & 1u) answered[static_cast<std::size_t>(i)] |= bcAck;
    }
    // Runs on the answered copy, since compiled words carry no acknowledge and would exercise only
    // the '-' mark.
    CheckResultLine(a.count, answered);
    return 0;
}
