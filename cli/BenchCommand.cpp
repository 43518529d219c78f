#include "cli/I2cToolsCommands.h"

#include "backend/KeptBench.h"
#include "sim/KeptDefaultBench.h"

#include <ostream>

namespace kestrin::cli {

int ResetDefaultBench(const GlobalOptions& options, std::ostream& out) {
    if (options.simBench && !options.simBench->empty()) {
        throw UsageError("bench reset erases the default bench's chips; the images of " +
                         *options.simBench + " belong to that bench file");
    }
    const std::filesystem::path folder = backend::DefaultBenchFolder();
    if (folder.empty()) throw UsageError("no home folder, so no default bench is kept");
    const auto erased = sim::EraseKeptDefaultBench(folder);
    out << (erased.empty() ? "the default bench's chips were erased already"
                           : "erased the default bench's chips")
        << " (" << folder.string() << ")\n";
    return kExitOk;
}

} // namespace kestrin::cli
