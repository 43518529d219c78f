/*
 * Turns the argument list into a ProgramOptions in one pass from left to right. ParseArgument
 * handles one argument and may move the shared index past a file name it consumed; the
 * optionsEnded flag carries the effect of "--" to later arguments. Problems are thrown as
 * ProgramArgumentError, and the loop either lets them out or collects them and goes on.
 */
#include "app/ProgramOptions.h"

#include <algorithm>
#include <cctype>

namespace kestrin::app {

namespace {

bool EndsWithIni(const std::string& text) {
    if (text.size() < 4) return false;
    std::string tail = text.substr(text.size() - 4);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".ini";
}

void RequireNoOtherBackend(const ProgramOptions& options, const std::string& option) {
    // Any mode but Automatic means an earlier option already chose, so a repeated --sim is refused
    // like --sim after --hw. The check runs before the caller sets the mode, so the first choice
    // stays.
    if (options.backend.Mode != backend::BackendMode::Automatic) {
        throw ProgramArgumentError("Only one of --sim and --hw may be given (" + option + ").");
    }
}

/// Takes argument i (and the file name behind it where the option has one) into `options`.
void ParseArgument(const std::vector<std::string>& arguments, std::size_t& i,
                   ProgramOptions& options, bool& optionsEnded) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument are too short to be options and count as a command file
    // name.
    const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (!isOption) {
        if (!options.commandFile) options.commandFile = argument;
        return;
    }
    if (argument == "--") {
        optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
        options.showHelp = true;
    } else if (argument == "--sim") {
        RequireNoOtherBackend(options, argument);
        options.backend.Mode = backend::BackendMode::Simulated;
        // With "--sim bench.ini" the file is consumed here; with "--sim commands.txt" the next
        // argument is left for the loop and becomes the command file. EndsWithIni guarantees at
        // least four characters, so reading the first one is valid.
        if (i + 1 < arguments.size() && EndsWithIni(arguments[i + 1]) &&
            arguments[i + 1][0] != '-') {
            options.backend.BenchFile = arguments[++i];
        }
    } else if (argument.rfind("--sim=", 0) == 0) {
        RequireNoOtherBackend(options, "--sim");
        options.backend.Mode = backend::BackendMode::Simulated;
        // Six is the length of "--sim=", and of "--ini=" below.
        options.backend.BenchFile = argument.substr(6);
        if (options.backend.BenchFile.empty()) {
            throw ProgramArgumentError("--sim= needs a bench file name.");
        }
    } else if (argument == "--hw") {
        RequireNoOtherBackend(options, argument);
        options.backend.Mode = backend::BackendMode::Hardware;
    } else if (argument == "--ini" || argument.rfind("--ini=", 0) == 0) {
        std::string file;
        if (argument == "--ini") {
            if (i + 1 >= arguments.size()) {
                throw ProgramArgumentError("--ini needs a settings file name.");
            }
            file = arguments[++i];
        } else {
            file = argument.substr(6);
        }
        if (file.empty()) throw ProgramArgumentError("--ini needs a settings file name.");
        options.iniFile = file;
    } else {
        throw ProgramArgumentError("Unknown option \"" + argument + "\".");
    }
}

} // namespace

ProgramOptions ParseProgramArguments(const std::vector<std::string>& arguments,
                                     std::vector<std::string>* problems) {
    ProgramOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        try {
            ParseArgument(arguments, i, options, optionsEnded);
        } catch (const ProgramArgumentError& e) {
            // Without a list the first problem ends the parse and the caller gets no options at
            // all.
            if (!problems) throw;
            problems->push_back(e.what());
        }
    }
    return options;
}

} // namespace kestrin::app
