#include "cli/StandardStreams.h"

#include "cli/Interrupt.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <ostream>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrin::cli {

bool DescriptorOutput::Drain() {
    const char* next = pbase();
    const char* const end = pptr();
    while (error_ == 0 && next < end) {
        const ssize_t written = ::write(fd_, next, static_cast<std::size_t>(end - next));
        if (written < 0) {
            // A stop signal that came during a write to a slow reader: the bytes still go.
            if (errno == EINTR) continue;
            error_ = errno;
        } else if (written == 0) {
            error_ = ENOSPC; // no progress and no error: nothing can take the bytes
        } else {
            next += written;
        }
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorOutput::sync() {
    return Drain() ? 0 : -1;
}

DescriptorInput::DescriptorInput(int fd, bool owned) : fd_(fd), owned_(owned) {
    struct stat info {};
    if (::fstat(fd_, &info) == 0) mayWait_ = !S_ISREG(info.st_mode);
}

DescriptorInput::~DescriptorInput() {
    if (owned_ && fd_ >= 0) ::close(fd_);
}

void DescriptorInput::WaitUntilReadable() {
    const int wake = InterruptWakeDescriptor();
    if (!mayWait_ || Interrupted() || wake < 0) return;
    QEventLoop loop;
    QSocketNotifier data(static_cast<qintptr>(fd_), QSocketNotifier::Read);
    QObject::connect(&data, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    // The wake-up byte stays in the pipe until the stop is cleared, so a signal that came just
    // before this wait still ends it.
    QSocketNotifier stop(static_cast<qintptr>(wake), QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec();
}

bool DescriptorInput::ReadableNow() const {
    if (!mayWait_) return true;
    pollfd ready{fd_, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0 && ready.revents != 0;
}

DescriptorInput::int_type DescriptorInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    while (!atEnd_) {
        if (!Interrupted()) WaitUntilReadable();
        // After a stop, what is there already is still read: input that has ended then ends
        // as usual, and only a wait for more is cut short.
        if (Interrupted() && !ReadableNow()) {
            stopped_ = true;
            return traits_type::eof();
        }
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
            return traits_type::to_int_type(*gptr());
        }
        if (got == 0) {
            atEnd_ = true;
        } else if (errno != EINTR && errno != EAGAIN) {
            error_ = errno;
            atEnd_ = true;
        }
    }
    return traits_type::eof();
}

std::streamsize DescriptorInput::showmanyc() {
    if (atEnd_) return -1;
    if (mayWait_) {
        int waiting = 0;
        return ::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0 ? waiting : 0;
    }
    struct stat info {};
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (::fstat(fd_, &info) != 0 || at < 0) return 0;
    return info.st_size > at ? static_cast<std::streamsize>(info.st_size - at) : -1;
}

int OpenForReading(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

void ReserveClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Opened the other way round, so that every use fails as on the closed descriptor.
        const int standIn = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (standIn >= 0 && standIn != fd) {
            ::dup2(standIn, fd);
            ::close(standIn);
        }
    }
}

int WithOutputErrors(const DescriptorOutput& output, int code, std::ostream& err) {
    const int error = output.Error();
    if (error == 0 || error == EPIPE) return code;
    err << "kestrin-cli: write error: " << std::strerror(error) << '\n';
    return 1;
}

} // namespace kestrin::cli
