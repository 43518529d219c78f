#include "console/CommandLanguage.h"

#include "platform/Conversion.h"

#include <algorithm>
#include <optional>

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
    LineCompiler(std::string_view line, CommandList& words, std::vector<LanguageNotice>* notices)
        : line_(line), words_(words), notices_(notices) {}

    void AppendDigit(std::size_t i) {
        BeginToken(i);
        if (digits_.empty()) firstDigit_ = i;
        digits_.push_back(line_[i]);
    }

    void MarkStart(std::size_t i) {
        BeginToken(i);
        // "00s": the start goes to the digits already typed, not to the byte after them.
        if (!digits_.empty() && !receiveMark_) Note(LanguageNotice::Kind::StartAfterDigits, i);
        startMark_ = true;
    }

    /// ",", "." and ":" start the next byte sent; they close the token before, so the start
    /// belongs to no digits yet.
    void MarkStartAfterSeparator() { startMark_ = true; }

    void MarkReceive(std::size_t i) {
        BeginToken(i);
        if (receiveMark_) Note(LanguageNotice::Kind::OneReceive, i);
        receiveMark_ = true;
    }

    /// "p": a stop after the last word closed so far, if there is one.
    void MarkStop(std::size_t i) {
        // Inside a token ("00p", "xp") the stop lands before that token.
        if (!digits_.empty() || receiveMark_) {
            BeginToken(i);
            if (LanguageNotice* notice = Note(LanguageNotice::Kind::StopBeforeToken, i))
                notice->byte = count_ > 0 ? (words_[count_ - 1] & 0xFF) : -1;
        }
        StopAfterLastWord();
    }

    /// A stop after the last word closed so far, if there is one.
    void StopAfterLastWord() {
        if (count_ > 0) words_[count_ - 1] |= bcStop;
    }

    void CloseToken(std::size_t end) {
        if (receiveMark_) {
            if (!digits_.empty()) Note(LanguageNotice::Kind::DigitsDropped, firstDigit_);
            // An "s" among dropped digits waits for the next byte sent, as any start mark does.
            std::erase_if(pending_, [](const LanguageNotice& notice) {
                return notice.kind == LanguageNotice::Kind::StartAfterDigits;
            });
            // The start mark waits for the next byte that is sent.
            Emit(kReceiveWord);
            receiveMark_ = false;
            digits_.clear();
        } else if (!digits_.empty()) {
            const auto byte = static_cast<TBusCmd>(ReadDigits(digits_) & 0xFF);
            for (LanguageNotice& notice : pending_) {
                if (notice.kind == LanguageNotice::Kind::StartAfterDigits) notice.byte = byte;
            }
            Emit(static_cast<TBusCmd>(byte | (startMark_ ? bcStart : 0)));
            startMark_ = false;
            digits_.clear();
        }
        FlushNotices(end);
    }

    void Fail() {
        count_ = 0;
        pending_.clear();
        if (notices_ != nullptr) notices_->clear(); // nothing of the line is sent
    }

    /// Every line is one whole transaction: a start first and a stop last.
    std::int16_t Finish() {
        words_[0] |= bcStart;
        StopAfterLastWord();
        return static_cast<std::int16_t>(count_);
    }

  private:
    void Emit(TBusCmd word) { words_[count_++] = word; }

    void BeginToken(std::size_t i) {
        if (!tokenStart_) tokenStart_ = i;
    }

    /// One notice of each kind per token is enough to point at it; null when the caller
    /// wants none or the token has this kind already.
    LanguageNotice* Note(LanguageNotice::Kind kind, std::size_t i) {
        if (notices_ == nullptr) return nullptr;
        for (const LanguageNotice& notice : pending_) {
            if (notice.kind == kind) return nullptr;
        }
        LanguageNotice notice;
        notice.kind = kind;
        notice.position = i;
        pending_.push_back(notice);
        return &pending_.back();
    }

    /// The token is complete: its notices get its text and go out in column order.
    void FlushNotices(std::size_t end) {
        if (notices_ != nullptr && tokenStart_) {
            const std::string token(line_.substr(*tokenStart_, end - *tokenStart_));
            std::sort(pending_.begin(), pending_.end(),
                      [](const LanguageNotice& a, const LanguageNotice& b) {
                          return a.position < b.position;
                      });
            for (LanguageNotice& notice : pending_) {
                notice.token = token;
                notice.offset = notice.position - *tokenStart_;
                notices_->push_back(std::move(notice));
            }
        }
        pending_.clear();
        tokenStart_.reset();
    }

    std::string_view line_;
    CommandList& words_;
    std::vector<LanguageNotice>* notices_;
    std::size_t count_ = 0;
    std::string digits_;
    std::size_t firstDigit_ = 0;
    bool startMark_ = false;
    bool receiveMark_ = false;
    std::optional<std::size_t> tokenStart_;
    std::vector<LanguageNotice> pending_;
};

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

/// The token with a blank before the character the notice points at: what was most likely meant.
std::string WithBlankBefore(const LanguageNotice& notice) {
    return notice.token.substr(0, notice.offset) + " " + notice.token.substr(notice.offset);
}

} // namespace

void LineCutJudge::Add(char c) {
    const bool dropped = seen_ >= kMaxCommandLineLength;
    ++seen_;
    if (comment_) return;
    if (c == ';') {
        comment_ = true;
    } else if (dropped && c != ' ') {
        loses_ = true;
    }
}

bool CutLosesCommands(std::string_view line) {
    LineCutJudge judge;
    for (const char c : line) {
        judge.Add(c);
        if (judge.CutLosesCommands()) return true;
    }
    return false;
}

void CompileLine(std::string_view line, std::int16_t& count, CommandList& words,
                 platform::MessageService& messages, SyntaxErrorInfo* error,
                 std::vector<LanguageNotice>* notices) {
    if (line.size() > kMaxCommandLineLength) line = line.substr(0, kMaxCommandLineLength);
    if (notices != nullptr) notices->clear();
    LineCompiler compiler(line, words, notices);
    bool scannedToEnd = true;

    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (platform::HexDigitValue(c) >= 0) {
            compiler.AppendDigit(i);
        } else if (c == 's' || c == 'S') {
            compiler.MarkStart(i);
        } else if (c == 'p' || c == 'P') {
            compiler.MarkStop(i);
        } else if (c == 'x' || c == 'X' || c == 'r' || c == 'R') {
            compiler.MarkReceive(i);
        } else if (c == ' ' || c == ';' || c == ',' || c == '.' || c == ':') {
            compiler.CloseToken(i);
            if (c == ';') {
                scannedToEnd = false; // the rest is a comment
                break;
            }
            if (c != ' ') {
                compiler.MarkStartAfterSeparator();
                compiler.StopAfterLastWord();
            }
        } else {
            const SyntaxErrorInfo where{i, c};
            messages.ShowMessage(SyntaxErrorText(where), kSyntaxErrorCaption);
            if (error != nullptr) *error = where;
            compiler.Fail();
            scannedToEnd = false;
            break;
        }
    }
    if (scannedToEnd) compiler.CloseToken(line.size());
    count = compiler.Finish();
    // A line that sends nothing relies on no rule that matters.
    if (count == 0 && notices != nullptr) notices->clear();
}

std::string DescribeCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) return std::string("'") + c + "'";
    return "character 0x" + platform::IntToHex(u, 2);
}

std::string SyntaxErrorText(const SyntaxErrorInfo& error) {
    return std::string(kSyntaxErrorText) + "\ncolumn " + std::to_string(error.position + 1) + ": " +
           DescribeCharacter(error.character);
}

std::string NoticeText(const LanguageNotice& notice) {
    std::string text = "column " + std::to_string(notice.position + 1) + ": ";
    const std::string token = Quoted(notice.token);
    switch (notice.kind) {
    case LanguageNotice::Kind::DigitsDropped: {
        std::string digits;
        for (char c : notice.token) {
            if (platform::HexDigitValue(c) >= 0) digits += c;
        }
        text += token + " receives one byte; its digits " + digits + " are not sent";
        break;
    }
    case LanguageNotice::Kind::StopBeforeToken:
        text += "the \"p\" in " + token;
        if (notice.byte >= 0) {
            text += " stops the byte before it (" + platform::IntToHex(notice.byte, 2) +
                    "), not this one";
        } else {
            text += " stands before any byte and stops none";
        }
        text += "; write " + Quoted(WithBlankBefore(notice));
        break;
    case LanguageNotice::Kind::OneReceive:
        text += token + " is one byte to receive; write " + Quoted(WithBlankBefore(notice)) +
                " for two";
        break;
    case LanguageNotice::Kind::StartAfterDigits:
        text += "the \"s\" in " + token + " gives " + platform::IntToHex(notice.byte, 2) +
                " the start, not the byte after it; write " + Quoted(WithBlankBefore(notice));
        break;
    }
    return text;
}

std::string NoticeLine(const LanguageNotice& notice) {
    return "; " + NoticeText(notice);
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
