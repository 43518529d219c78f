#pragma once
// Makes writes fail past a size, as a full disk would, for the length of one action.

#include <sys/resource.h>

#include <csignal>
#include <utility>

namespace kestrin::testing {

/// Runs `action` with every file limited to `bytes`; a write past that fails instead of
/// ending the process. Returns false when the limit could not be set.
template <class Action> bool WithFileSizeLimit(rlim_t bytes, Action&& action) {
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return false;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
        std::signal(SIGXFSZ, previousHandler);
        return false;
    }
    std::forward<Action>(action)();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    return true;
}

} // namespace kestrin::testing
