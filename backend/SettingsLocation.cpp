/*
 * Works out the path of the settings file without creating or reading it. ChooseSettingsFile tries
 * the --ini option, then the install check, then whether the executable's folder can be written,
 * and stops at the first that settles it. Both checks can be replaced through the inputs; one left
 * unset falls back to the real function here.
 */
#include "backend/SettingsLocation.h"

#include <unistd.h>

namespace kestrin::backend {

std::filesystem::path SettingsFileBesideExecutable(const std::string& executable) {
    const auto slash = executable.find_last_of('/');
    const auto dot = executable.find_last_of('.');
    // A dot in a folder name is no extension: /opt/v1.2/kestrin gives /opt/v1.2/kestrin.ini, while
    // /opt/kestrin.bin gives /opt/kestrin.ini.
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? executable.substr(0, dot) : executable;
    return stem + ".ini";
}

std::filesystem::path UserSettingsFile(const std::string& xdgConfigHome, const std::string& home) {
    std::filesystem::path base;
    if (!xdgConfigHome.empty() && std::filesystem::path(xdgConfigHome).is_absolute()) {
        base = xdgConfigHome;
    } else {
        base = std::filesystem::path(home) / ".config";
    }
    return base / "kestrin" / "kestrin.ini";
}

std::filesystem::path ChooseSettingsFile(const SettingsLocationInputs& inputs) {
    // An empty --ini counts as not given.
    if (inputs.iniOption && !inputs.iniOption->empty()) return *inputs.iniOption;
    const auto installed = inputs.installed ? inputs.installed : IsInstalledProgram;
    if (installed(inputs.executable)) return UserSettingsFile(inputs.xdgConfigHome, inputs.home);
    const std::filesystem::path beside = SettingsFileBesideExecutable(inputs.executable);
    const auto folderWritable = inputs.folderWritable ? inputs.folderWritable : FolderIsWritable;
    if (folderWritable(beside.parent_path())) return beside;
    return UserSettingsFile(inputs.xdgConfigHome, inputs.home);
}

bool IsInstalledProgram(const std::filesystem::path& executable) {
    const std::filesystem::path folder = executable.parent_path();
    if (folder.filename() != "bin") return false;
    std::error_code ignored; // a folder that cannot be looked at marks no install
    return std::filesystem::is_directory(folder.parent_path() / "share" / "doc" / "kestrin",
                                         ignored);
}

bool FolderIsWritable(const std::filesystem::path& folder) {
    // A bare program name has an empty parent path, which access would reject; it stands for the
    // working directory.
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    // Creating a file in a folder takes both write and search permission.
    return ::access(name.c_str(), W_OK | X_OK) == 0;
}

} // namespace kestrin::backend
