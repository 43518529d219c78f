#pragma once
// kestrin-cli run in this process, as a test calls it: the arguments after the program's name,
// standard input as text, and what came out.

#include "cli/CliMain.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kestrin::testing {

struct CliResult {
    int code;
    std::string out;
    std::string err;
};

// A settings file that does not exist: the built-in profiles, whatever a developer's own
// settings file holds. The tool only reads it, so it is never created.
inline const std::string kNoSettings =
    (std::filesystem::temp_directory_path() / "kestrin-cli-tests-absent" / "none.ini").string();

/// kestrin-cli with exactly these arguments after its name.
inline CliResult RunKestrinCli(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "kestrin-cli");
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int code = kestrin::cli::RunCli(static_cast<int>(argv.size()), argv.data(), in, out, err);
    return {code, out.str(), err.str()};
}

/// kestrin-cli with the built-in profiles only (see kNoSettings).
inline CliResult Cli(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {"--ini", kNoSettings});
    return RunKestrinCli(std::move(args), input);
}

} // namespace kestrin::testing
