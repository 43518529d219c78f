// W and R: the direction of a bus message, as the message tables of the transfer tests write it.
// One definition for every test file, as a test executable's files are compiled together.
#pragma once

#include "bus/MessageTransfer.h"

namespace kestrin::testing {

inline constexpr auto W = bus::MessageDirection::Write;
inline constexpr auto R = bus::MessageDirection::Read;

} // namespace kestrin::testing
