/*
 * Starts a command with the preload library in its environment, forwards signals to it and
 * collects its exit status. The constructor spawns it and installs the handlers; Ended and Wait
 * both store the status in status_, so the process is reaped once; the destructor puts the old
 * handlers back. The child's pid and the saved handlers are globals because a signal handler can
 * reach nothing else, so only one ChildCommand may exist at a time.
 */
#include "i2cdev/ChildCommand.h"

#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace kestrin::i2cdev {

namespace {

constexpr std::array kPassedSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Of a type that may be read in a signal handler while normal code sets it.
volatile sig_atomic_t gChild = 0;
std::array<struct sigaction, kPassedSignals.size()> gSaved{};

extern "C" void PassOn(int signal, siginfo_t* info, void*) {
    // From the terminal (SI_KERNEL) the whole process group, the command too, has it already.
    const bool fromProcess = info != nullptr && info->si_code <= 0;
    // A signal the command itself sent us is not returned to it.
    if (gChild > 0 && fromProcess && info->si_pid != gChild) kill(gChild, signal);
}

void CatchForChild(pid_t child) {
    // Set before the handlers go in, so that PassOn finds the child from its first call.
    gChild = child;
    struct sigaction action {};
    action.sa_sigaction = PassOn;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kPassedSignals.size(); ++i)
        sigaction(kPassedSignals[i], &action, &gSaved[i]);
}

void RestoreSignals() {
    for (std::size_t i = 0; i < kPassedSignals.size(); ++i)
        sigaction(kPassedSignals[i], &gSaved[i], nullptr);
    gChild = 0;
}

int OpenProcessFd(pid_t pid) {
#ifdef SYS_pidfd_open
    // A kernel without this call gives -1, which callers take as the sign to poll Ended().
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

const char* PreloadLibrary() {
    return KESTRIN_UMOCKDEV_PRELOAD;
}

std::string PreloadValue(const char* existing) {
    std::string value = PreloadLibrary();
    // An empty value counts as unset, so no stray colon is added.
    if (existing != nullptr && *existing != '\0') value += std::string(":") + existing;
    return value;
}

int ExitCode(int waitStatus) {
    // A normal exit with 3 gives 3; an end by SIGTERM, signal 15, gives 143.
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return 1;
}

ChildCommand::ChildCommand(const std::vector<std::string>& argv) {
    if (argv.empty()) throw std::runtime_error("no command to run");
    // Without it the command would run against the machine's own devices.
    if (access(PreloadLibrary(), R_OK) != 0)
        throw std::runtime_error(std::string("umockdev's preload library ") + PreloadLibrary() +
                                 " is missing (Debian package umockdev)");
    std::vector<std::string> environment;
    // The inherited LD_PRELOAD is left out here and merged into the single entry added below; two
    // entries would leave it open which one counts.
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0) environment.emplace_back(*e);
    }
    environment.push_back("LD_PRELOAD=" + PreloadValue(std::getenv("LD_PRELOAD")));
    // Pointers are taken only once `environment` is complete, because growing the vector can move
    // its strings. It must stay unchanged until the spawn.
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    // The command starts with the default handling of the signals we catch and nothing
    // blocked, whatever kestrin-cli itself does with them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int s : kPassedSignals)
        sigaddset(&defaults, s);
    sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // The signal set and mask prepared above take effect only with these flags.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argp[0], nullptr, &attributes, argp.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        throw std::runtime_error("cannot run '" + argv[0] + "': " + std::strerror(error));
    // Every deliberate throw lies above this point. The destructor does not run for a constructor
    // that throws, so a failure after the spawn would leave the command running.
    pid_ = pid;
    exitFd_ = OpenProcessFd(pid);
    CatchForChild(pid);
}

ChildCommand::~ChildCommand() {
    if (!status_) {
        // Only on a way out by exception: the command must not outlive the device it uses.
        kill(pid_, SIGTERM);
        Wait();
    }
    RestoreSignals();
    if (exitFd_ >= 0) close(exitFd_);
}

bool ChildCommand::Ended() {
    if (status_) return true;
    int status = 0;
    // WNOHANG returns 0 while the command runs, which leaves status_ empty. Once reaped, the pid
    // must not be waited for again, hence the early return above.
    const pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == pid_) status_ = status;
    return status_.has_value();
}

int ChildCommand::Wait() {
    // An interrupted wait is simply repeated; a status already collected by Ended is used without
    // waiting.
    while (!status_) {
        int status = 0;
        const pid_t got = waitpid(pid_, &status, 0);
        if (got == pid_) {
            status_ = status;
        } else if (got < 0 && errno != EINTR) {
            status_ = 0xFF00; // lost: as if it exited with 255
        }
    }
    return ExitCode(*status_);
}

} // namespace kestrin::i2cdev
