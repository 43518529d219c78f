#pragma once
// The three ways the benchmarks run their measurements: on the machine as it is, beside more
// busy processes than there are processors, and pinned to one processor that a busy loop
// shares. The busy processes end with the benchmark, also when it is interrupted.

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace kestrin::perf {

inline std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one.empty() ? std::string("unknown") : one + " " + five;
}

/// Ends this process with `parent`, so that a benchmark that is interrupted or dies leaves
/// no busy loop behind on the machine.
inline void EndWithParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before the line above: then it never sends the signal.
    if (getppid() != parent) _exit(0);
}

[[noreturn]] inline void Spin() {
    volatile std::uint64_t n = 0;
    for (;;)
        n = n + 1;
}

/// Busy processes that each keep one processor's worth of work waiting.
inline std::vector<pid_t> StartBusyProcesses(int count) {
    std::vector<pid_t> pids;
    const pid_t parent = getpid();
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            EndWithParent(parent);
            Spin();
        }
        if (pid > 0) pids.push_back(pid);
    }
    return pids;
}

inline void StopProcesses(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids)
        kill(pid, SIGKILL);
    for (pid_t pid : pids)
        waitpid(pid, nullptr, 0);
}

/// Runs `taskset -c CORE` with this program, `arguments` and this program's id last (the
/// child ends with it); returns the child's id or -1.
inline pid_t StartPinned(int core, const std::vector<std::string>& arguments) {
    char exe[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return -1;
    const std::string coreText = std::to_string(core);
    const std::string parentText = std::to_string(getpid());
    std::vector<const char*> argv{"taskset", "-c", coreText.c_str(), exe};
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    argv.push_back(parentText.c_str());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "taskset", nullptr, nullptr, const_cast<char* const*>(argv.data()),
                     environ) != 0) {
        return -1;
    }
    return pid;
}

/// The last processor this program may run on; the busy loop and the runs share it.
inline int ChooseCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
        if (CPU_ISSET(cpu, &set)) return cpu;
    }
    return 0;
}

/// Starts a busy loop (this program with `spinArgument`) and the runs (with `runArguments`),
/// both pinned to one processor, and waits for the runs. False when taskset could not start.
inline bool RunPinnedBesideABusyLoop(const std::string& spinArgument,
                                     const std::vector<std::string>& runArguments) {
    const int core = ChooseCore();
    const pid_t spinner = StartPinned(core, {spinArgument});
    const pid_t runs = StartPinned(core, runArguments);
    if (spinner < 0 || runs < 0) {
        if (spinner > 0) StopProcesses({spinner});
        if (runs > 0) StopProcesses({runs});
        return false;
    }
    waitpid(runs, nullptr, 0);
    StopProcesses({spinner});
    return true;
}

} // namespace kestrin::perf
