#pragma once
// Files under faults: a full file system in a child process, and what a folder holds after a
// write, so a test sees both the old file and any temporary file left behind.

#include "FileBytes.h"

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sched.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace kestrin::testing {

/// The names in `folder`, so a test can tell that no temporary file was left behind.
inline std::set<std::string> NamesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

/// What a child process reports: `skipped` with a reason when it could not set up its fault,
/// else the text that its body returned.
struct ChildReport {
    bool skipped = false;
    std::string text;
};

/// Runs `body` in a forked child, so a mount namespace or a resource limit stays there.
/// `body` returns its findings as text; `setUp` returns an empty text or why the fault
/// cannot be made here.
inline ChildReport InChild(const std::function<std::string()>& setUp,
                           const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {true, "no pipe"};
    const pid_t pid = ::fork();
    if (pid < 0) return {true, "cannot fork"};
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        if (std::string why = setUp(); !why.empty()) {
            out = "S" + why;
        } else {
            out = "R" + body();
        }
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (out.empty()) {
        return {false, "child ended without a report, status " + std::to_string(status)};
    }
    return {out[0] == 'S', out.substr(1)};
}

/// A set-up for InChild that mounts a tmpfs of `bytes` over `folder` in a mount namespace of
/// the child's own, so a write there meets a really full disk (ENOSPC). Needs root.
inline std::function<std::string()> SmallTmpfsAt(std::filesystem::path folder, std::size_t bytes) {
    return [folder, bytes]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) return "cannot make a mount namespace (needs root)";
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return "cannot make the mounts private";
        }
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("kestrin-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            return "cannot mount a tmpfs here";
        }
        return {};
    };
}

} // namespace kestrin::testing
