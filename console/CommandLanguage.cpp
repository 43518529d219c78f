#include "console/CommandLanguage.h"

#include "platform/Conversion.h"

namespace kestrin::console {

namespace {

using bus::bcAck;
using bus::bcRead;
using bus::bcStart;
using bus::bcStop;
using bus::TBusCmd;

constexpr TBusCmd kReceiveWord = bcRead | 0x00FF;

/// The digits as one unsigned 32-bit number; a longer number raises the conversion error that
/// every typed hex value raises, naming the text as the user would read it.
std::uint32_t ReadDigits(const std::string& digits) {
    std::uint64_t value = 0;
    for (char c : digits) {
        value = value * 16 + static_cast<std::uint64_t>(platform::HexDigitValue(c));
        if (value > 0xFFFFFFFFull) throw platform::ConversionError("$0" + digits, digits);
    }
    return static_cast<std::uint32_t>(value);
}

class LineCompiler {
  public:
    explicit LineCompiler(CommandList& words) : words_(words) {}

    void AppendDigit(char c) { digits_.push_back(c); }
    void MarkStart() { startMark_ = true; }
    void MarkReceive() { receiveMark_ = true; }

    /// A stop after the last word closed so far, if there is one.
    void StopAfterLastWord() {
        if (count_ > 0) words_[count_ - 1] |= bcStop;
    }

    void CloseToken() {
        if (receiveMark_) {
            // The start mark waits for the next byte that is sent.
            Emit(kReceiveWord);
            receiveMark_ = false;
            digits_.clear();
        } else if (!digits_.empty()) {
            const auto byte = static_cast<TBusCmd>(ReadDigits(digits_) & 0xFF);
            Emit(static_cast<TBusCmd>(byte | (startMark_ ? bcStart : 0)));
            startMark_ = false;
            digits_.clear();
        }
    }

    void Fail() { count_ = 0; }

    /// Every line is one whole transaction: a start first and a stop last.
    std::int16_t Finish() {
        words_[0] |= bcStart;
        StopAfterLastWord();
        return static_cast<std::int16_t>(count_);
    }

  private:
    void Emit(TBusCmd word) { words_[count_++] = word; }

    CommandList& words_;
    std::size_t count_ = 0;
    std::string digits_;
    bool startMark_ = false;
    bool receiveMark_ = false;
};

} // namespace

void CompileLine(std::string_view line, std::int16_t& count, CommandList& words,
                 platform::MessageService& messages, SyntaxErrorInfo* error) {
    if (line.size() > kMaxCommandLineLength) line = line.substr(0, kMaxCommandLineLength);
    LineCompiler compiler(words);
    bool scannedToEnd = true;

    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (platform::HexDigitValue(c) >= 0) {
            compiler.AppendDigit(c);
        } else if (c == 's' || c == 'S') {
            compiler.MarkStart();
        } else if (c == 'p' || c == 'P') {
            compiler.StopAfterLastWord();
        } else if (c == 'x' || c == 'X' || c == 'r' || c == 'R') {
            compiler.MarkReceive();
        } else if (c == ' ' || c == ';' || c == ',' || c == '.' || c == ':') {
            compiler.CloseToken();
            if (c == ';') {
                scannedToEnd = false; // the rest is a comment
                break;
            }
            if (c != ' ') {
                compiler.MarkStart();
                compiler.StopAfterLastWord();
            }
        } else {
            messages.ShowMessage(kSyntaxErrorText, kSyntaxErrorCaption);
            if (error != nullptr) *error = {i, c};
            compiler.Fail();
            scannedToEnd = false;
            break;
        }
    }
    if (scannedToEnd) compiler.CloseToken();
    count = compiler.Finish();
}

std::string FormatResultLine(std::int16_t count, const CommandList& words) {
    std::string text;
    for (std::int16_t i = 0; i < count && static_cast<std::size_t>(i) < words.size(); ++i) {
        const TBusCmd word = words[static_cast<std::size_t>(i)];
        if (word & bcStart) text += 's';
        if (word & bcRead) text += 'r';
        text += platform::IntToHex(word & 0xFF, 2);
        text += (word & bcAck) ? '+' : '-';
        if (word & bcStop) text += 'p';
        text += ' ';
    }
    return text;
}

} // namespace kestrin::console
