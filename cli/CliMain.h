#pragma once

#include <iosfwd>

namespace kestrin::cli {

/// The whole of kestrin-cli: parses the arguments, runs the subcommand, returns the exit code.
int RunCli(int argc, const char* const* argv, std::istream& in, std::ostream& out,
           std::ostream& err);

} // namespace kestrin::cli
