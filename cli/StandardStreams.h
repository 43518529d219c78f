#pragma once
// kestrin-cli's input and output on plain descriptors, so that the program sees what a read or a
// write really did: a wait for input that a stop signal ends, a write that failed and why.

#include <array>
#include <filesystem>
#include <iosfwd>
#include <streambuf>

namespace kestrin::cli {

/// Output to a descriptor, buffered until a flush or a full buffer. The first write that fails
/// is kept (Error()), and from then on nothing more is written: the stream goes bad, so a run
/// stops instead of computing results that nobody can get.
class DescriptorOutput final : public std::streambuf {
  public:
    explicit DescriptorOutput(int fd) : fd_(fd) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    ~DescriptorOutput() override { sync(); }
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    /// The errno of the first failed write; 0 while every write went through.
    int Error() const { return error_; }

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    bool Drain();

    int fd_;
    int error_ = 0;
    std::array<char, 4096> buffer_{};
};

/// Input from a descriptor. Where a read could wait (a terminal, a pipe, a FIFO) it first
/// waits with the event loop served, so that the driver's poll timer (the charge pump) keeps
/// running at a prompt, and a stop signal ends the wait at once: the input then ends early and
/// StoppedBySignal() says so.
class DescriptorInput final : public std::streambuf {
  public:
    /// `owned`: the descriptor is closed with this object.
    explicit DescriptorInput(int fd, bool owned = false);
    ~DescriptorInput() override;
    DescriptorInput(const DescriptorInput&) = delete;
    DescriptorInput& operator=(const DescriptorInput&) = delete;

    /// The errno of a read that failed; 0 otherwise.
    int Error() const { return error_; }
    bool StoppedBySignal() const { return stopped_; }

  protected:
    int_type underflow() override;
    /// Bytes there without a wait: -1 once the end is known, 0 where none are there yet.
    std::streamsize showmanyc() override;

  private:
    void WaitUntilReadable();
    /// True where a read now would not wait.
    bool ReadableNow() const;

    int fd_;
    bool owned_;
    bool mayWait_ = true; // false for a regular file, whose reads never wait
    bool atEnd_ = false;
    bool stopped_ = false;
    int error_ = 0;
    std::array<char, 1 << 16> buffer_{};
};

/// Opens a file for DescriptorInput without waiting for a FIFO's writer (the wait comes at the
/// first read, where a stop signal can end it). Returns -1 with errno set when it cannot.
int OpenForReading(const std::filesystem::path& path);

/// Gives each closed standard descriptor (0, 1, 2) a stand-in on which every read or write
/// fails with EBADF. Otherwise the next file the program opens would take its number, and
/// results meant for standard output would land in a bench image or the settings file.
void ReserveClosedStandardDescriptors();

/// After everything was written to `output`: a failed write is said on `err` as coreutils
/// say it ("kestrin-cli: write error: No space left on device") and makes the status 1. A
/// reader that went away (EPIPE) is no such error: SIGPIPE's status tells it already.
int WithOutputErrors(const DescriptorOutput& output, int code, std::ostream& err);

} // namespace kestrin::cli
