#include "app/DisplayCheck.h"

#include <sstream>

namespace kestrin::app {

namespace {

bool IsSet(const EnvironmentLookup& environment, const char* name) {
    const std::optional<std::string> value = environment(name);
    return value && !value->empty();
}

/// xcb and wayland (with its variants such as wayland-egl) draw on a display server; every
/// other platform plugin draws into memory or serves the window itself.
bool NeedsDisplayServer(const std::string& platform) {
    return platform.rfind("xcb", 0) == 0 || platform.rfind("wayland", 0) == 0;
}

} // namespace

std::optional<std::string> NoDisplayText(const EnvironmentLookup& environment) {
    if (IsSet(environment, "DISPLAY") || IsSet(environment, "WAYLAND_DISPLAY")) return {};
    if (const std::optional<std::string> platforms = environment("QT_QPA_PLATFORM")) {
        // Qt tries a list such as "wayland;xcb;offscreen" in order.
        std::istringstream list(*platforms);
        std::string platform;
        while (std::getline(list, platform, ';')) {
            // The name may carry options after a colon ("offscreen:enable_fonts").
            platform = platform.substr(0, platform.find(':'));
            if (!platform.empty() && !NeedsDisplayServer(platform)) return {};
        }
    }
    return std::string(kNoDisplayText);
}

} // namespace kestrin::app
