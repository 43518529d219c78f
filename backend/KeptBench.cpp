/*
 * Decides where the default bench's chips live and opens that bench, falling back to erased chips
 * in memory when the folder or a kept image fails; the reason comes back in problem, which is
 * empty on success.
 */
#include "backend/KeptBench.h"

#include "platform/StateFolder.h"
#include "sim/Bench.h"
#include "sim/BenchFileError.h"
#include "sim/KeptDefaultBench.h"

#include <system_error>

namespace kestrin::backend {

std::filesystem::path DefaultBenchFolder() {
    const std::filesystem::path state = platform::UserStateFolderFromEnvironment();
    // An empty state folder is passed on as it is: joining it with the name would give the
    // relative path bench, under the working directory.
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

std::unique_ptr<sim::Bench> OpenDefaultBenchKeptIn(const std::filesystem::path& folder,
                                                   std::string& problem) {
    sim::BenchConfig config = DefaultBenchKeptIn(folder, problem);
    try {
        return std::make_unique<sim::Bench>(std::move(config));
    } catch (const sim::BenchFileError& e) {
        // No bench file to correct here: the program still has to start, on chips of its own.
        problem = std::string("cannot keep the default bench's chips: ") + e.what() +
                  "; they start erased (kestrin-cli bench reset removes the kept images)";
        // The configuration above was moved from and may name the image that failed, so the
        // fallback starts from a fresh one without kept images.
        return std::make_unique<sim::Bench>(sim::DefaultBenchConfig());
    }
}

} // namespace kestrin::backend
