#include "cli/Commands.h"

#include "cli/HeadlessMessages.h"
#include "cli/Interrupt.h"
#include "console/CommandFile.h"
#include "console/CommandLanguage.h"
#include "console/LineRunner.h"
#include "platform/Conversion.h"

#include <CLI/CLI.hpp>

#include <istream>
#include <optional>
#include <ostream>
#include <sstream>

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

std::vector<std::string> ReadLines(const std::string& file, std::istream& in) {
    if (file == "-") {
        std::ostringstream text;
        text << in.rdbuf();
        return console::ParseCommandText(text.str());
    }
    try {
        return console::LoadCommandFile(file);
    } catch (const std::runtime_error& e) {
        throw UsageError(e.what());
    }
}

/// Runs every line as the window's Send All does and prints each result line.
int RunLines(CommandRun& run, const std::vector<std::string>& lines) {
    CliSession& session = run.Session();
    QuietMessages quiet;
    console::LineRunner runner(session.Driver(), session.Pump(), quiet);
    bool inputError = false;
    int current = 0;
    console::PassHooks hooks;
    hooks.cancelRequested = [] { return Interrupted(); };
    hooks.afterLine = [&](int line, const console::LineOutcome& outcome) {
        if (outcome.kind == console::LineOutcome::Kind::SyntaxError) {
            session.Err() << "Error: line " << line + 1 << ": " << console::kSyntaxErrorText
                          << " at column " << outcome.error.position + 1 << ", "
                          << Printable(outcome.error.character) << "; line skipped\n";
            inputError = true;
        } else if (outcome.kind == console::LineOutcome::Kind::Executed) {
            // Each result as it comes, so a script or a person sees where a long run stands.
            session.Out() << outcome.result << '\n' << std::flush;
            ReportNotices(session.Err(), run.Global(), line, outcome.notices);
            session.ReportBusState();
        }
        return true;
    };
    console::PassEnd end;
    try {
        end = runner.RunPass(
            0, static_cast<int>(lines.size()) - 1,
            [&](int line) {
                current = line;
                return lines[static_cast<std::size_t>(line)];
            },
            hooks);
    } catch (const platform::ConversionError& e) {
        // As in the window, a number that does not convert ends the whole run.
        session.Err() << "Error: line " << current + 1 << ": " << NumberTooLarge(e) << '\n';
        return kExitInputError;
    }
    // A reader that went away (`| head`) asked for no more; that is no interrupt to report.
    if (OutputClosed()) return kExitOutputClosed;
    if (end.cancelledBefore) {
        session.Err() << "interrupted before line " << *end.cancelledBefore + 1 << '\n';
        return kExitInterrupted;
    }
    if (Interrupted()) {
        // Ctrl-C came during the last line: its transfer was cancelled and ran out.
        session.Err() << "interrupted in line " << current + 1 << '\n';
        return kExitInterrupted;
    }
    if (inputError) return kExitInputError;
    return session.BusFailed() ? kExitBusError : kExitOk;
}

/// Prints the command words of one line ("0x01A0 0x0000 ..."); needs no bus.
int CompileText(const std::string& text, const GlobalOptions& options, std::ostream& out,
                std::ostream& err) {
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
        // Read the input before the driver calibrates, so that a missing file costs nothing.
        const std::vector<std::string> lines = ReadLines(*file, run.In());
        return RunLines(run, lines);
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
        return RunLines(run, {text});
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
