#pragma once
// The command that runs against the device: started with umockdev's preload library in front
// of its own, so that it and its children open the test bed's /dev and /sys; its exit status
// becomes ours. While it runs, an interrupt sent to kestrin-cli by another process is passed
// on to it; one from the terminal already reached it, as it shares our process group.

#include <optional>
#include <string>
#include <vector>

namespace kestrin::i2cdev {

/// The library umockdev's test bed needs in every program it serves, by its full path.
const char* PreloadLibrary();

/// LD_PRELOAD for the command: the preload library first, then what was there.
std::string PreloadValue(const char* existing);

/// The shell's convention for an exit status: the code, or 128 + the signal that ended it.
int ExitCode(int waitStatus);

class ChildCommand {
  public:
    /// Starts `argv` (searched in PATH). Throws std::runtime_error naming the command, or the
    /// missing preload library, when it cannot be started (then nothing runs).
    explicit ChildCommand(const std::vector<std::string>& argv);
    ~ChildCommand();
    ChildCommand(const ChildCommand&) = delete;
    ChildCommand& operator=(const ChildCommand&) = delete;

    /// Readable once the command has ended; -1 where the kernel gives no process descriptor
    /// (then poll Ended()).
    int ExitFd() const { return exitFd_; }
    /// True once the command has ended (reaps it, keeping its status).
    bool Ended();
    /// Waits for the end and gives the exit code (see ExitCode).
    int Wait();

  private:
    int pid_ = -1;
    int exitFd_ = -1;
    std::optional<int> status_;
};

} // namespace kestrin::i2cdev
