#include "app/ProgramBackend.h"

#include "backend/OpenBackend.h"

#include <stdexcept>

namespace kestrin::app {

backend::ChosenBackend OpenProgramBackend(const backend::BackendRequest& request,
                                          platform::PortMessageSink sink,
                                          std::vector<std::string>& notices) {
    try {
        return backend::OpenBackend(request, sink);
    } catch (const std::exception& e) {
        // Only a bench file throws here, and with --sim no real port was opened.
        notices.push_back(std::string(e.what()) + "\n\nKestrin runs on the default bench instead.");
        return backend::OpenBackend({backend::BackendMode::Simulated, {}}, sink);
    }
}

} // namespace kestrin::app
