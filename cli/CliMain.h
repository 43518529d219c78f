#pragma once

#include <iosfwd>

namespace kestrin::cli {

/// The whole of kestrin-cli: parses the arguments, runs the subcommand, returns the exit code.
/// `errIsTerminal`: stderr is a terminal, so the line naming the backend is shown there.
int RunCli(int argc, const char* const* argv, std::istream& in, std::ostream& out,
           std::ostream& err, bool errIsTerminal = false);

} // namespace kestrin::cli
