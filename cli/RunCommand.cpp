#include "cli/Commands.h"

#include "cli/HeadlessMessages.h"
#include "cli/Interrupt.h"
#include "cli/StandardStreams.h"
#include "console/CommandFile.h"
#include "console/CommandLanguage.h"
#include "console/LineRunner.h"
#include "platform/Conversion.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <streambuf>
#include <vector>

namespace kestrin::cli {

namespace {

/// The window shows a box for a syntax error; here the caller prints where it stood.
class QuietMessages final : public HeadlessMessages {
  public:
    void ShowMessage(const std::string&, const std::string&) override {}
};

std::string Printable(char c) {
    return console::DescribeCharacter(c);
}

/// Where a line leans on a rule of the notation that a slip turns into another transaction;
/// the words went out as the rule says. --quiet keeps stderr for errors.
void ReportNotices(std::ostream& err, const GlobalOptions& options, std::optional<int> line,
                   const std::vector<console::LanguageNotice>& notices) {
    if (options.quiet) return;
    for (const console::LanguageNotice& notice : notices) {
        err << "Notice: ";
        if (line) err << "line " << *line + 1 << ", ";
        err << console::NoticeText(notice) << '\n';
    }
}

/// A byte written with more hex digits than 32 bits hold. The window shows the conversion
/// text its toolkit would, with the "$0" it puts in front; here the user's own digits.
std::string NumberTooLarge(const platform::ConversionError& e) {
    return "'" + platform::PrintableText(e.Typed()) +
           "' is too large for a hex number (more than 32 bits)";
}

/// The longest line `run` holds: a longer one is refused, and only its length is counted, so
/// that an input without line ends cannot fill the memory.
constexpr std::size_t kMaxInputLineBytes = 64 * 1024;

constexpr const char* kPrompt = "kestrin> ";

/// The lines of `run`, each handed on as soon as its end has arrived, by the command file's
/// rules (CR, CR LF or LF; a NUL or Ctrl-Z ends the text).
class LineSource {
  public:
    explicit LineSource(std::streambuf& in) : in_(in) {}

    /// The next line; nothing at the end of the input (or of the text, or at a stop signal).
    std::optional<console::SplitLine> Next() {
        if (ended_) return std::nullopt;
        for (;;) {
            const auto c = in_.sbumpc();
            if (std::char_traits<char>::eq_int_type(c, std::char_traits<char>::eof())) break;
            const auto step = splitter_.Add(std::char_traits<char>::to_char_type(c));
            if (step == console::CommandTextSplitter::Step::Line) return splitter_.TakeLine();
            if (step == console::CommandTextSplitter::Step::End) {
                // A Ctrl-Z that a DOS editor put last cuts nothing: said only where more
                // input is there already.
                if (in_.in_avail() > 0) {
                    endMark_ =
                        console::TextEndMark{splitter_.LineNumber(), splitter_.EndCharacter()};
                }
                break;
            }
        }
        ended_ = true;
        return splitter_.Finish();
    }

    /// Set when a NUL or Ctrl-Z ended the text with input after it (or maybe after it).
    const std::optional<console::TextEndMark>& EndMark() const { return endMark_; }

  private:
    std::streambuf& in_;
    console::CommandTextSplitter splitter_{kMaxInputLineBytes + 1};
    std::optional<console::TextEndMark> endMark_;
    bool ended_ = false;
};

/// Where a run's lines come from and how it talks to a person at a terminal.
struct RunInput {
    std::function<std::optional<console::SplitLine>()> next;
    /// A person types the lines: a prompt before each, and a number that does not convert
    /// ends only its own line, as Enter in the window runs one line at a time.
    bool interactive = false;
    /// Once `next` gave nothing: whether a stop signal ended the input.
    std::function<bool()> stoppedBySignal = [] { return false; };
};

/// Runs every line as the window's Send All does and prints each result line.
int RunLines(CommandRun& run, const RunInput& input) {
    CliSession& session = run.Session();
    QuietMessages quiet;
    console::LineRunner runner(session.Driver(), session.Pump(), quiet);
    bool inputError = false;
    bool outputFailed = false;
    console::PassHooks hooks;
    hooks.cancelRequested = [] { return Interrupted(); };
    hooks.afterLine = [&](int line, const console::LineOutcome& outcome) {
        if (outcome.kind == console::LineOutcome::Kind::SyntaxError) {
            session.Err() << "Error: line " << line + 1 << ": " << console::kSyntaxErrorText
                          << " at column " << outcome.error.position + 1 << ", "
                          << Printable(outcome.error.character) << "; line skipped\n";
            inputError = true;
        } else if (outcome.kind == console::LineOutcome::Kind::TooLong) {
            session.Err() << "Error: line " << line + 1 << ": " << console::kTooLongLineReason
                          << "; line skipped\n";
            inputError = true;
        } else if (outcome.kind == console::LineOutcome::Kind::Executed) {
            // Each result as it comes, so a script or a person sees where a long run stands.
            session.Out() << outcome.result << '\n' << std::flush;
            ReportNotices(session.Err(), run.Global(), line, outcome.notices);
            session.ReportBusState();
            // Nobody gets the results any more (a full disk): stop as for a reader gone away.
            if (!session.Out()) outputFailed = true;
        }
        return !outputFailed;
    };
    std::optional<int> stoppedBefore;
    std::optional<int> cutIn;
    for (int line = 0;; ++line) {
        if (input.interactive) session.Err() << kPrompt << std::flush;
        std::optional<console::SplitLine> next = input.next();
        if (!next) {
            if (input.stoppedBySignal()) stoppedBefore = line;
            if (input.interactive) session.Err() << '\n'; // the shell's prompt on a line of its own
            break;
        }
        if (next->length > kMaxInputLineBytes) {
            session.Err() << "Error: line " << line + 1 << ": longer than " << kMaxInputLineBytes
                          << " bytes; line skipped\n";
            inputError = true;
            continue;
        }
        try {
            const console::PassEnd end = runner.RunPass(
                line, line, [&](int) { return next->text; }, hooks);
            if (end.cancelledBefore) stoppedBefore = line;
        } catch (const platform::ConversionError& e) {
            session.Err() << "Error: line " << line + 1 << ": " << NumberTooLarge(e) << '\n';
            // As in the window, a number that does not convert ends the whole run.
            if (!input.interactive) return kExitInputError;
            inputError = true;
        }
        if (InterruptCutWork()) {
            cutIn = line;
            break;
        }
        if (stoppedBefore || outputFailed || OutputClosed()) break;
    }
    // A reader that went away (`| head`) asked for no more; that is no interrupt to report.
    if (OutputClosed()) return kExitOutputClosed;
    if (outputFailed) return kExitBusError; // main says what the write error was
    if (stoppedBefore) {
        session.Err() << "interrupted before line " << *stoppedBefore + 1 << '\n';
        return StoppedByInterrupt();
    }
    if (cutIn) {
        // A stop signal came during this line: its transfer was cancelled and ran out.
        session.Err() << "interrupted in line " << *cutIn + 1 << '\n';
        return InterruptedExitCode();
    }
    if (inputError) return kExitInputError;
    return session.BusFailed() ? kExitBusError : kExitOk;
}

/// `run` over a stream: the lines as they come, the end mark and a read error said.
int RunStream(CommandRun& run, std::streambuf& in, const std::string& name, bool interactive) {
    auto* descriptor = dynamic_cast<DescriptorInput*>(&in);
    LineSource source(in);
    RunInput input;
    input.next = [&] { return source.Next(); };
    input.interactive = interactive;
    input.stoppedBySignal = [descriptor] {
        return descriptor != nullptr && descriptor->StoppedBySignal();
    };
    int code = RunLines(run, input);
    if (const auto& mark = source.EndMark()) {
        run.Err() << "kestrin-cli: line " << mark->line + 1 << ": "
                  << console::EndMarkName(mark->character) << " ends the text of "
                  << platform::PrintableText(name) << "; what follows it was not run\n";
    }
    if (descriptor != nullptr && descriptor->Error() != 0) {
        run.Err() << "Error: cannot read " << platform::PrintableText(name) << ": "
                  << std::strerror(descriptor->Error()) << '\n';
        if (code == kExitOk || code == kExitBusError) code = kExitInputError;
    }
    return code;
}

/// Prints the command words of one line ("0x01A0 0x0000 ..."); needs no bus.
int CompileText(const std::string& text, const GlobalOptions& options, std::ostream& out,
                std::ostream& err) {
    // As run and line refuse it: the words of its first 255 characters are not what it says.
    if (text.size() > console::kMaxCommandLineLength && console::CutLosesCommands(text)) {
        err << "Error: " << console::kTooLongLineReason << '\n';
        return kExitInputError;
    }
    QuietMessages quiet;
    console::CommandList words{};
    std::int16_t count = 0;
    console::SyntaxErrorInfo where;
    where.position = std::string::npos;
    std::vector<console::LanguageNotice> notices;
    try {
        console::CompileLine(text, count, words, quiet, &where, &notices);
    } catch (const platform::ConversionError& e) {
        err << "Error: " << NumberTooLarge(e) << '\n';
        return kExitInputError;
    }
    if (where.position != std::string::npos) {
        err << "Error: " << console::kSyntaxErrorText << " at column " << where.position + 1 << ", "
            << Printable(where.character) << '\n';
        return kExitInputError;
    }
    for (std::int16_t i = 0; i < count; ++i) {
        out << (i > 0 ? " " : "") << "0x"
            << platform::IntToHex(words[static_cast<std::size_t>(i)], 4);
    }
    out << '\n';
    ReportNotices(err, options, std::nullopt, notices);
    return kExitOk;
}

} // namespace

CommandHandler AddRunCommand(CLI::App& command) {
    auto file = std::make_shared<std::string>("-");
    command.add_option("FILE", *file, "command file, or - for standard input");
    command.footer("Examples:\n"
                   "  kestrin-cli run examples/demo.iic      every line of the file, in order\n"
                   "  echo \"s A0 00 s A1 x p\" | kestrin-cli run -\n");
    return [file](CommandRun& run) {
        if (*file == "-") {
            return RunStream(run, *run.In().rdbuf(), "standard input", run.Global().inIsTerminal);
        }
        // Opened before the driver calibrates, so that a missing file costs nothing.
        const int fd = OpenForReading(*file);
        if (fd < 0) {
            if (errno == EISDIR)
                throw UsageError("Cannot read file " + platform::PrintableText(*file) +
                                 ": it is a folder");
            throw UsageError("Cannot open file " + platform::PrintableText(*file) + ": " +
                             std::strerror(errno));
        }
        DescriptorInput in(fd, true);
        return RunStream(run, in, *file, false);
    };
}

namespace {

/// The command line as one argument. Its words given one by one (`line s A0 00 p`, the shell
/// split them) are refused with the quoted form, since joining them back could differ from
/// what was typed (a ';' or a '#' the shell took).
std::string OneCommandLine(const std::vector<std::string>& words, const char* command) {
    if (words.size() == 1) return words.front();
    std::string joined;
    for (const std::string& word : words)
        joined += (joined.empty() ? "" : " ") + word;
    throw UsageError(std::string(command) +
                     " takes the command line as one argument: quote it, as in kestrin-cli " +
                     command + " \"" + joined + "\"");
}

} // namespace

CommandHandler AddLineCommand(CLI::App& command) {
    auto words = std::make_shared<std::vector<std::string>>();
    command.add_option("TEXT", *words, "the command line, quoted: \"s A0 00 s A1 x x p\"")
        ->required();
    command.footer("Examples:\n"
                   "  kestrin-cli line \"s A0 00 s A1 x x p\"   read two bytes of the 24C02 at A0\n"
                   "  kestrin-cli line \"s A0 10 41 42 p\"      write 41 42 from its address 10\n");
    return [words](CommandRun& run) {
        const std::string text = OneCommandLine(*words, "line");
        RunInput input;
        bool given = false;
        input.next = [&]() -> std::optional<console::SplitLine> {
            if (given) return std::nullopt;
            given = true;
            return console::SplitLine{text, text.size(), false};
        };
        return RunLines(run, input);
    };
}

CommandHandler AddCompileCommand(CLI::App& command) {
    auto words = std::make_shared<std::vector<std::string>>();
    command.add_option("TEXT", *words, "the command line, quoted")->required();
    command.footer("Example:\n"
                   "  kestrin-cli compile \"s A0 00 s A1 x x p\"   prints 0x01A0 0x0000 0x01A1 "
                   "0x02FF 0x0AFF\n");
    return [words](CommandRun& run) {
        return CompileText(OneCommandLine(*words, "compile"), run.Global(), run.Out(), run.Err());
    };
}

} // namespace kestrin::cli
