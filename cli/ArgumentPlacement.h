#pragma once
// Where each word of a kestrin-cli command line belongs, looked at before the parse: global
// options come before the subcommand, the subcommand's own after it. A word in the wrong place
// is moved where it belongs or named, so the parse never reports a bare "not expected".

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kestrin::cli {

struct ArgumentPlacement {
    /// The words in the order the parse takes them (without the program's name).
    std::vector<std::string> args;
    /// A word before the subcommand that is neither a global option nor any subcommand.
    std::optional<std::string> unknownCommand;
    /// A word taken as the value of a global option whose value may be left out (--sim),
    /// when no subcommand follows: most likely the subcommand that was meant.
    std::optional<std::string> takenAsValue;
    /// An option before the subcommand that neither kestrin-cli nor that subcommand takes,
    /// with the subcommands it belongs to (empty: none).
    std::optional<std::string> strayOption;
    std::vector<std::string> strayOptionOwners;
    /// The subcommand found, if any.
    std::optional<std::string> command;
};

/// Moves an option of the subcommand that stands before it (`kestrin-cli -y detect`,
/// `kestrin-cli --adr AE dump`) to just after the subcommand's name, with its value; notes
/// what cannot be placed. `app` holds the global options and every subcommand.
ArgumentPlacement PlaceArguments(CLI::App& app, const std::vector<std::string>& args);

/// The one-line error for what PlaceArguments could not place; empty when all is placed.
std::string PlacementError(const ArgumentPlacement& placement);

} // namespace kestrin::cli
