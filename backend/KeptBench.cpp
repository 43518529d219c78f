#include "backend/KeptBench.h"

#include "platform/StateFolder.h"
#include "sim/KeptDefaultBench.h"

#include <system_error>

namespace kestrin::backend {

std::filesystem::path DefaultBenchFolder() {
    const std::filesystem::path state = platform::UserStateFolderFromEnvironment();
    return state.empty() ? state : state / "bench";
}

sim::BenchConfig DefaultBenchKeptIn(const std::filesystem::path& folder, std::string& problem) {
    problem.clear();
    if (folder.empty()) {
        problem = "no home folder to keep the default bench's chips in; they start erased";
        return sim::DefaultBenchConfig();
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        problem = "cannot keep the default bench's chips in " + folder.string() + ": " +
                  ec.message() + "; they start erased";
        return sim::DefaultBenchConfig();
    }
    return sim::KeptDefaultBenchConfig(folder);
}

} // namespace kestrin::backend
