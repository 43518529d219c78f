#pragma once
// Whether the window program can reach a display at all, decided from the environment before
// Qt is asked to open one: Qt ends a program that finds no platform plugin it can start with
// an abort and a list of plugins, which tells a user in a remote shell nothing.

#include <functional>
#include <optional>
#include <string>

namespace kestrin::app {

/// The environment's value of a name, or nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

/// The line to print when no display can be reached: neither DISPLAY nor WAYLAND_DISPLAY is
/// set (an empty value counts as unset) and QT_QPA_PLATFORM does not name a platform that
/// needs none (offscreen, minimal, vnc, ...). Nothing otherwise.
std::optional<std::string> NoDisplayText(const EnvironmentLookup& environment);

inline constexpr const char* kNoDisplayText =
    "kestrin: no display (DISPLAY and WAYLAND_DISPLAY are unset); kestrin-cli works without one";

} // namespace kestrin::app
