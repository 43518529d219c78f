#include "ports/RawPortIo.h"

#include "platform/Conversion.h"

#include <cerrno>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define KESTRIN_HAVE_X86_IO 1
#endif

namespace kestrin::platform {

namespace {

class X86IoPortAccess final : public IoPortAccess {
  public:
    int RequestAccess([[maybe_unused]] std::uint16_t port) override {
#ifdef KESTRIN_HAVE_X86_IO
        // ioperm grants this one port to the calling thread, the only thread that drives the
        // bus; it is the narrow right, so iopl is the fallback for kernels that limit it.
        if (ioperm(port, 1, 1) == 0) return 0;
        const int err = errno;
        if (err == EINVAL && port > 0x3FF) {
            if (iopl(3) == 0) return 0;
            return errno;
        }
        return err;
#else
        return ENOSYS;
#endif
    }
    std::uint8_t In([[maybe_unused]] std::uint16_t port) override {
#ifdef KESTRIN_HAVE_X86_IO
        return inb(port);
#else
        return 0xFF;
#endif
    }
    void Out([[maybe_unused]] std::uint16_t port, [[maybe_unused]] std::uint8_t value) override {
#ifdef KESTRIN_HAVE_X86_IO
        outb(value, port);
#endif
    }
};

constexpr std::uint8_t kNoPortValue = 0xFF;

} // namespace

std::unique_ptr<IoPortAccess> MakeX86IoPortAccess() {
    return std::make_unique<X86IoPortAccess>();
}

std::string NoIoAccessMessage(std::uint16_t port, int err) {
    const std::string prefix = "no access to I/O port 0x" + IntToHex(port, 4) + ": ";
    if (err == EPERM || err == EACCES)
        return prefix + "run as root or give the program CAP_SYS_RAWIO";
    if (err == ENOSYS) return prefix + "this system offers no raw port I/O";
    return prefix + std::strerror(err);
}

RawPortIo::RawPortIo(std::unique_ptr<IoPortAccess> access, PortMessageSink sink,
                     std::shared_ptr<const RawPortConsent> consent)
    : access_(std::move(access)), sink_(std::move(sink)),
      consent_(consent ? std::move(consent) : std::make_shared<const RawPortConsent>()) {}

bool RawPortIo::Granted(std::uint16_t port) {
    if (!consent_->Allows(port)) {
        // Not remembered as asked: the user may still allow it later in the run.
        if (!reportedBlocked_) {
            reportedBlocked_ = true;
            if (sink_) sink_(RawPortBlockedMessage(port));
        }
        return false;
    }
    if (!asked_[port]) {
        asked_[port] = true;
        const int err = access_->RequestAccess(port);
        granted_[port] = err == 0;
        if (err != 0 && !reported_) {
            // Marked before the sink runs, which may pump messages and so come back here.
            reported_ = true;
            if (sink_) sink_(NoIoAccessMessage(port, err));
        }
    }
    return granted_[port];
}

std::uint8_t RawPortIo::Read(std::uint16_t port) {
    return Granted(port) ? access_->In(port) : kNoPortValue;
}

void RawPortIo::Write(std::uint16_t port, std::uint8_t value) {
    if (Granted(port)) access_->Out(port, value);
}

} // namespace kestrin::platform
