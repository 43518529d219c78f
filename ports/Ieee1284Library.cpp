#include "ports/ParportLibrary.h"
#include "ports/ParportProblems.h"

#include <ieee1284.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kestrin::platform {

namespace {

std::optional<std::uint8_t> ByteOrNothing(int value) {
    if (value < 0) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

/// An opened, claimed libieee1284 port. It holds its own reference to the port, so the list
/// that found it may be freed first.
class Ieee1284Lines final : public ParportLines {
  public:
    explicit Ieee1284Lines(parport* port) : port_(port) {}
    ~Ieee1284Lines() override {
        ieee1284_release(port_);
        ieee1284_close(port_);
        ieee1284_unref(port_);
    }
    Ieee1284Lines(const Ieee1284Lines&) = delete;
    Ieee1284Lines& operator=(const Ieee1284Lines&) = delete;

    std::optional<std::uint8_t> ReadData() override {
        return ByteOrNothing(ieee1284_read_data(port_));
    }
    void WriteData(std::uint8_t value) override { ieee1284_write_data(port_, value); }
    std::optional<std::uint8_t> ReadStatus() override {
        return ByteOrNothing(ieee1284_read_status(port_));
    }
    std::optional<std::uint8_t> ReadControl() override {
        return ByteOrNothing(ieee1284_read_control(port_));
    }
    void WriteControl(std::uint8_t lines) override { ieee1284_write_control(port_, lines); }

  private:
    parport* port_;
};

/// While it looks for ports, libieee1284 claims the first /dev/parportN it can open, and a
/// claim waits for as long as another device holds the port. The name of that port when it
/// is held at the moment, else empty.
std::string PortTheSearchWouldWaitFor() {
    for (int i = 0; i < 8; ++i) {
        const std::string node = "/dev/parport" + std::to_string(i);
        const int fd = ::open(node.c_str(), O_RDONLY | O_NOCTTY);
        if (fd < 0) continue;
        ::close(fd);
        const std::string name = "parport" + std::to_string(i);
        return ActiveDevice(name).empty() ? std::string() : name;
    }
    return {};
}

class Ieee1284Library final : public ParportLibrary {
  public:
    ~Ieee1284Library() override {
        if (found_) ieee1284_free_ports(&list_);
    }

    ClaimResult Claim(const ListedPort& listed) override {
        // The library is asked only for ports the kernel lists; its guesses are never used.
        if (!found_) {
            const std::string held = PortTheSearchWouldWaitFor();
            if (!held.empty())
                return {nullptr, listed.Name + " cannot be opened while " + held +
                                     " is in use by another program"};
            if (ieee1284_find_ports(&list_, 0) != E1284_OK)
                return {nullptr, listed.Name + " cannot be opened: libieee1284 finds no ports"};
            found_ = true;
        }
        parport* port = nullptr;
        for (int i = 0; i < list_.portc; ++i)
            if (list_.portv[i]->name && listed.Name == list_.portv[i]->name) port = list_.portv[i];
        if (!port)
            return {nullptr, listed.Name + " cannot be opened: libieee1284 does not offer it"};

        const std::string device =
            port->filename && *port->filename ? std::string(port->filename) : "/dev/" + listed.Name;
        int capabilities = 0;
        errno = 0;
        const int opened = ieee1284_open(port, 0, &capabilities);
        if (opened != E1284_OK) {
            const int err = errno;
            return {nullptr, DescribeOpenFailure(listed.Name, device, err)};
        }
        if (!(capabilities & CAP1284_RAW)) {
            ieee1284_close(port);
            return {nullptr, listed.Name + " gives no pin-level access"};
        }
        errno = 0;
        if (ieee1284_claim(port) != E1284_OK) {
            const int err = errno;
            ieee1284_close(port);
            return {nullptr, DescribeClaimFailure(listed.Name, err)};
        }
        ieee1284_ref(port);
        return {std::make_unique<Ieee1284Lines>(port), {}};
    }

  private:
    parport_list list_{};
    bool found_ = false;
};

} // namespace

std::unique_ptr<ParportLibrary> MakeIeee1284Library() {
    return std::make_unique<Ieee1284Library>();
}

} // namespace kestrin::platform
