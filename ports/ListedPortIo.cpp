/*
 * Turns register addresses into calls on claimed port lines. Read and Write take the same path:
 * RouteAddress gives a port index and a register, LinesOf gives that port's lines or reports its
 * problem, and status and control bytes are converted on the way. ports_, listed_ and reported_
 * share one order, so the same index serves them all.
 */
#include "ports/ListedPortIo.h"

#include "ports/PortPolarity.h"
#include "ports/RegisterRouting.h"

#include <utility>

namespace kestrin::platform {

namespace {
constexpr std::uint8_t kNoPortValue = 0xFF;
}

// reported_ takes its size from the member ports_, which is declared before it and so already
// filled; the parameter has been moved from by then.
ListedPortIo::ListedPortIo(std::vector<OpenedPort> ports, PortMessageSink sink)
    : ports_(std::move(ports)), reported_(ports_.size(), false), sink_(std::move(sink)) {
    listed_.reserve(ports_.size());
    for (const OpenedPort& opened : ports_)
        listed_.push_back(opened.Port);
    table_ = BuildLptTable(listed_);
}

// Goes by the list alone, so a port without claimed lines routes too.
bool ListedPortIo::Routes(std::uint16_t port) const {
    return RouteAddress(port, listed_).has_value();
}

ParportLines* ListedPortIo::LinesOf(std::size_t index) {
    OpenedPort& opened = ports_[index];
    if (opened.Lines) return opened.Lines.get();
    if (!reported_[index]) {
        // Marked before the sink runs: a message box pumps messages, and a timer tick in
        // there must not report the same port again.
        reported_[index] = true;
        // Without a sink the problem is dropped, yet still counts as reported.
        if (sink_) sink_(opened.Problem);
    }
    return nullptr;
}

std::uint8_t ListedPortIo::Read(std::uint16_t port) {
    const auto routed = RouteAddress(port, listed_);
    if (!routed) return kNoPortValue;
    ParportLines* lines = LinesOf(routed->PortIndex);
    if (!lines) return kNoPortValue;
    switch (routed->Register) {
    case PortRegister::Data:
        return lines->ReadData().value_or(kNoPortValue);
    case PortRegister::Status: {
        // A failed read is told apart before the conversion, so it gives a plain 0xFF and not one
        // with bits changed.
        const auto status = lines->ReadStatus();
        return status ? PcStatusFromIeee(*status) : kNoPortValue;
    }
    case PortRegister::Control: {
        const auto control = lines->ReadControl();
        return control ? PcControlFromIeee(*control) : kNoPortValue;
    }
    }
    return kNoPortValue;
}

void ListedPortIo::Write(std::uint16_t port, std::uint8_t value) {
    const auto routed = RouteAddress(port, listed_);
    if (!routed) return;
    ParportLines* lines = LinesOf(routed->PortIndex);
    if (!lines) return;
    switch (routed->Register) {
    case PortRegister::Data:
        lines->WriteData(value);
        break;
    case PortRegister::Status:
        break; // inputs only
    case PortRegister::Control:
        lines->WriteControl(IeeeControlFromPc(value));
        break;
    }
}

std::uint16_t ListedPortIo::GetLptBase(int index) const {
    // An index outside the table gives 0 as the base.
    if (index < 0 || index >= static_cast<int>(table_.size())) return 0;
    return table_[static_cast<std::size_t>(index)];
}

} // namespace kestrin::platform
