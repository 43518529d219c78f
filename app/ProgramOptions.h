#pragma once
// The windowed program's arguments: options for the backend and the settings file, and the
// first other argument, a command file to load at start.

#include "backend/ChosenBackend.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrin::app {

struct ProgramOptions {
    backend::BackendRequest backend;        ///< --sim [BENCH.ini], --hw, or automatic
    std::optional<std::string> iniFile;     ///< --ini FILE
    std::optional<std::string> commandFile; ///< the first argument that is no option
    bool showHelp = false;                  ///< --help or -h
};

/// An argument the program does not understand; the text names it.
class ProgramArgumentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// `arguments` without the program's own name. "--sim" takes the next argument as its bench
/// file when that ends in ".ini" ("--sim=FILE" always does); "--" ends the options. Later
/// arguments that are no option are ignored, as the program only loads one command file.
/// A refused argument raises ProgramArgumentError; with `problems` given it is noted there
/// instead and the other arguments still count, so one typo does not drop the rest.
ProgramOptions ParseProgramArguments(const std::vector<std::string>& arguments,
                                     std::vector<std::string>* problems = nullptr);

inline constexpr const char* kUsageText =
    "Usage: kestrin [--sim [BENCH.ini] | --hw] [--ini FILE] [COMMANDFILE]\n"
    "  --sim [BENCH.ini]  run on the simulated bench (the default bench without a file)\n"
    "  --hw               run on the machine's parallel ports, never on the bench\n"
    "  --ini FILE         keep the settings in FILE\n"
    "  COMMANDFILE        a command file to load into the command memo at start\n";

} // namespace kestrin::app
