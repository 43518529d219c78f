#pragma once
// kestrin-cli run in this process, as a test calls it: the arguments after the program's name,
// standard input as text, and what came out.

#include "cli/CliMain.h"

#include <filesystem>
#include <sstream>
#include <string>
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

inline CliResult Cli(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {"kestrin-cli", "--ini", kNoSettings});
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int code = kestrin::cli::RunCli(static_cast<int>(argv.size()), argv.data(), in, out, err);
    return {code, out.str(), err.str()};
}

} // namespace kestrin::testing
