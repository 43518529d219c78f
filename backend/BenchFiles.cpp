/*
 * Finds the files a bench depends on, from a running backend, a request or a configuration; the
 * first two only locate the configuration and leave the overload that walks its devices to build
 * the list.
 */
#include "backend/BenchFiles.h"

#include "backend/KeptBench.h"
#include "platform/Conversion.h"
#include "sim/Bench.h"
#include "sim/BenchFile.h"
#include "sim/KeptDefaultBench.h"

namespace kestrin::backend {

std::vector<platform::FileInUse> BenchFilesOf(const sim::BenchConfig& config,
                                              const std::filesystem::path& benchFile) {
    std::vector<platform::FileInUse> files;
    if (!benchFile.empty()) files.push_back({benchFile, "the bench file"});
    for (const sim::DeviceConfig& device : config.devices) {
        if (device.image.empty()) continue;
        files.push_back({device.image, "the image of the " + device.type + " at " +
                                           platform::IntToHex(device.adr, 2) + " on the bench"});
    }
    return files;
}

std::vector<platform::FileInUse> BenchFilesOf(const ChosenBackend& chosen) {
    if (chosen.Bench == nullptr) return {};
    return BenchFilesOf(chosen.Bench->Config(), chosen.BenchFile);
}

std::vector<platform::FileInUse> BenchFilesFor(const BackendRequest& request) {
    if (request.Mode == BackendMode::Hardware) return {};
    // Only simulated mode reads BenchFile; in automatic mode the default bench's images are
    // listed.
    if (request.Mode == BackendMode::Simulated && !request.BenchFile.empty())
        return BenchFilesOf(sim::LoadBenchFile(request.BenchFile), request.BenchFile);
    const std::filesystem::path folder = DefaultBenchFolder();
    // With no state folder the default chips live in memory, so there is no file to name.
    if (folder.empty()) return {};
    return BenchFilesOf(sim::KeptDefaultBenchConfig(folder), {});
}

} // namespace kestrin::backend
