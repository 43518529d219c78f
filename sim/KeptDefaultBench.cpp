/*
 * Gives the EEPROMs of the default bench their image paths in one folder and can delete those
 * files again. The configuration is the single source of the paths: the image list is read from it
 * and the erase walks that list, so a change to the naming reaches all three.
 */
#include "sim/KeptDefaultBench.h"

#include "sim/BenchFileError.h"
#include "sim/EepromModels.h"

#include "platform/Conversion.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace kestrin::sim {

namespace {

std::string Lower(std::string text) {
    // The lambda takes an unsigned char because tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::filesystem::path ImageFile(const std::filesystem::path& folder, const DeviceConfig& device) {
    return folder / Lower(device.type + "-" + platform::IntToHex(device.adr, 2) + ".bin");
}

} // namespace

BenchConfig KeptDefaultBenchConfig(const std::filesystem::path& folder) {
    BenchConfig config = DefaultBenchConfig();
    for (DeviceConfig& device : config.devices) {
        if (FindEepromModel(device.type) != nullptr) device.image = ImageFile(folder, device);
    }
    return config;
}

std::vector<std::filesystem::path> KeptDefaultBenchImages(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> images;
    for (const DeviceConfig& device : KeptDefaultBenchConfig(folder).devices) {
        if (!device.image.empty()) images.push_back(device.image);
    }
    return images;
}

std::vector<std::filesystem::path> EraseKeptDefaultBench(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> erased;
    for (const std::filesystem::path& image : KeptDefaultBenchImages(folder)) {
        std::error_code ec;
        // A missing file makes remove return false without an error, so it is skipped. A real
        // error throws, and images removed before it stay removed.
        if (std::filesystem::remove(image, ec)) {
            erased.push_back(image);
        } else if (ec) {
            throw BenchFileError(image, 0, "cannot remove the image file: " + ec.message());
        }
    }
    return erased;
}

} // namespace kestrin::sim
