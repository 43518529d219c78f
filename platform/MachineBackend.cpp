/*
 * Claims the machine's listed ports to learn their states, lets ChooseBackend decide from them,
 * and hands the claimed ports on only when the choice is hardware.
 */
#include "platform/MachineBackend.h"

#include "platform/HardwarePortIo.h"
#include "platform/ListedPorts.h"

#include <utility>

namespace kestrin::platform {

MachineBackend OpenMachineBackend(const BackendRequest& request, PortMessageSink sink,
                                  const MachineSources& sources) {
    if (request.Mode == BackendMode::Simulated) return {ChooseBackend(request, {}), nullptr};

    const std::vector<ListedPort> listed = ListKernelPorts(sources.ParportDir);
    std::vector<OpenedPort> opened;
    if (!listed.empty()) {
        const std::unique_ptr<ParportLibrary> library = sources.MakeLibrary();
        opened = OpenListedPorts(listed, *library, sources.ParportDir);
    }
    const std::vector<PortState> states = PortStatesOf(opened);
    BackendDecision decision = ChooseBackend(request, states);
    // Any other choice destroys `opened` on return, so the ports claimed for the look are given
    // back.
    if (decision.Kind != BackendKind::Hardware) return {std::move(decision), nullptr};

    // `sink` is passed twice, so it must not be moved into the first.
    auto hardware = std::make_unique<HardwarePortIo>(ListedPortIo(std::move(opened), sink),
                                                     RawPortIo(sources.MakeIoAccess(), sink));
    return {std::move(decision), std::move(hardware)};
}

} // namespace kestrin::platform
