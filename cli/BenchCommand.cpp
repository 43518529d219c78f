/*
 * Registers the bench command and its reset subcommand, which erases the chips kept for the
 * default bench. The handler runs after the parse, works on the kept folder directly and opens no
 * session.
 */
#include "cli/Commands.h"

#include "backend/KeptBench.h"
#include "sim/KeptDefaultBench.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace kestrin::cli {

namespace {

/// `bench reset`: erases the default bench's kept chips; needs no bus. Refused with --sim
/// BENCH.ini, whose images are the bench file's own.
int ResetDefaultBench(const GlobalOptions& options, std::ostream& out) {
    // A bare --sim leaves simBench set but empty and still means the default bench, so only a
    // named file is refused.
    if (options.simBench && !options.simBench->empty()) {
        throw UsageError("bench reset erases the default bench's chips; the images of " +
                         *options.simBench + " belong to that bench file");
    }
    const std::filesystem::path folder = backend::DefaultBenchFolder();
    if (folder.empty()) throw UsageError("no home folder, so no default bench is kept");
    const auto erased = sim::EraseKeptDefaultBench(folder);
    // Only the wording depends on what was erased; a repeated reset also ends with kExitOk.
    out << (erased.empty() ? "the default bench's chips were erased already"
                           : "erased the default bench's chips")
        << " (" << folder.string() << ")\n";
    return kExitOk;
}

} // namespace

CommandHandler AddBenchCommand(CLI::App& command) {
    command.require_subcommand(1);
    command.footer("Example:\n"
                   "  kestrin-cli bench reset   the default bench's EEPROMs erased to FF\n");
    CLI::App* reset = command.add_subcommand("reset", "erase the default bench's EEPROMs");
    // The handler holds a bare pointer to a subcommand that the parser owns, so it must run while
    // the parser is alive.
    return [reset](CommandRun& run) {
        if (reset->parsed()) return ResetDefaultBench(run.Global(), run.Out());
        return int{kExitOk};
    };
}

} // namespace kestrin::cli
