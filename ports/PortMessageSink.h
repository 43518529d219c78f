#pragma once
// Where a hardware backend tells the user that a port cannot be reached.

#include <functional>
#include <string>

namespace kestrin::platform {

/// The front end decides how a message looks: the window shows a message box, the CLI
/// prints "Error: ..." to stderr. An empty sink drops the message.
using PortMessageSink = std::function<void(const std::string& message)>;

} // namespace kestrin::platform
