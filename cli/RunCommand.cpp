#include "cli/Commands.h"

#include "cli/HeadlessMessages.h"
#include "cli/Interrupt.h"
#include "console/CommandLanguage.h"
#include "platform/Conversion.h"

#include <QCoreApplication>

#include <ostream>

namespace kestrin::cli {

namespace {

/// The window shows a box for a syntax error; here the caller prints where it stood.
class QuietMessages final : public HeadlessMessages {
  public:
    void ShowMessage(const std::string&, const std::string&) override {}
};

std::string Printable(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) return std::string("'") + c + "'";
    return "character 0x" + platform::IntToHex(u, 2);
}

} // namespace

int RunLines(CliSession& session, const std::vector<std::string>& lines) {
    QuietMessages quiet;
    bool inputError = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (Interrupted()) {
            session.Err() << "interrupted before line " << i + 1 << '\n';
            return kExitInterrupted;
        }
        console::CommandList words{};
        console::CommandList results{};
        std::int16_t count = 0;
        console::SyntaxErrorInfo where;
        where.position = std::string::npos;
        try {
            console::CompileLine(lines[i], count, words, quiet, &where);
        } catch (const platform::ConversionError& e) {
            // As in the window, a number that does not convert ends the whole run.
            session.Err() << "Error: line " << i + 1 << ": " << e.what() << '\n';
            return kExitInputError;
        }
        if (where.position != std::string::npos) {
            session.Err() << "Error: line " << i + 1 << ": " << console::kSyntaxErrorText
                          << " at column " << where.position + 1 << ", "
                          << Printable(where.character) << "; line skipped\n";
            inputError = true;
        } else if (count > 0) {
            session.Driver().ExecuteCommands(count, words, results);
            session.Out() << console::FormatResultLine(count, results) << '\n';
            session.ReportBusState();
        }
        QCoreApplication::processEvents();
    }
    session.Out().flush();
    if (inputError) return kExitInputError;
    return session.BusFailed() ? kExitBusError : kExitOk;
}

int CompileText(const std::string& text, std::ostream& out, std::ostream& err) {
    QuietMessages quiet;
    console::CommandList words{};
    std::int16_t count = 0;
    console::SyntaxErrorInfo where;
    where.position = std::string::npos;
    try {
        console::CompileLine(text, count, words, quiet, &where);
    } catch (const platform::ConversionError& e) {
        err << "Error: " << e.what() << '\n';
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
    return kExitOk;
}

} // namespace kestrin::cli
