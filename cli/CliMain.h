#pragma once

#include <functional>
#include <iosfwd>
#include <memory>

namespace kestrin::cli {

struct GlobalOptions;
class CliSession;

/// Builds the session a command runs on (see cli/Commands.h); empty: the backend and driver
/// that the options ask for. Another opener may stop before the bus, as the fuzz target of the
/// option parsing does.
using SessionOpener = std::function<std::unique_ptr<CliSession>(
    const GlobalOptions& global, std::ostream& out, std::ostream& err)>;

/// The whole of kestrin-cli: parses the arguments, runs the subcommand, returns the exit code.
/// `errIsTerminal`: stderr is a terminal, so the line naming the backend is shown there;
/// `inIsTerminal`: stdin is one, so `run -` shows a prompt before each line.
int RunCli(int argc, const char* const* argv, std::istream& in, std::ostream& out,
           std::ostream& err, bool errIsTerminal = false, bool inIsTerminal = false,
           const SessionOpener& open = {});

} // namespace kestrin::cli
