/*
 * Sends each register access to one of two backends, chosen anew by address every time.
 */
#include "ports/HardwarePortIo.h"

#include <utility>

namespace kestrin::platform {

HardwarePortIo::HardwarePortIo(ListedPortIo listed, RawPortIo raw)
    : listed_(std::move(listed)), raw_(std::move(raw)) {}

std::uint8_t HardwarePortIo::Read(std::uint16_t port) {
    // A listed port that could not be claimed still routes, so its accesses do not fall through to
    // raw_.
    return listed_.Routes(port) ? listed_.Read(port) : raw_.Read(port);
}

void HardwarePortIo::Write(std::uint16_t port, std::uint8_t value) {
    if (listed_.Routes(port))
        listed_.Write(port, value);
    else
        raw_.Write(port, value);
}

std::uint16_t HardwarePortIo::GetLptBase(int index) const {
    return listed_.GetLptBase(index);
}

} // namespace kestrin::platform
