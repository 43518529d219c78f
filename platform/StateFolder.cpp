#include "platform/StateFolder.h"

#include <cstdlib>

namespace kestrin::platform {

std::filesystem::path UserStateFolder(const std::string& xdgStateHome, const std::string& home) {
    // A relative path in an XDG variable is to be ignored: it would depend on where the
    // program happened to be started.
    if (!xdgStateHome.empty() && std::filesystem::path(xdgStateHome).is_absolute()) {
        return std::filesystem::path(xdgStateHome) / "kestrin";
    }
    if (!home.empty() && std::filesystem::path(home).is_absolute()) {
        return std::filesystem::path(home) / ".local" / "state" / "kestrin";
    }
    return {};
}

std::filesystem::path UserStateFolderFromEnvironment() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    return UserStateFolder(xdg != nullptr ? xdg : "", home != nullptr ? home : "");
}

} // namespace kestrin::platform
