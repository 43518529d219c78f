#pragma once
// A command line run on the bench with a driver, recorded for the wire view.

#include "console/CommandLanguage.h"
#include "support/BenchRig.h"
#include "support/FakeMessageService.h"
#include "wire/WireSource.h"

#include <string>
#include <string_view>

namespace kestrin::testing {

/// Compiles and runs `line` between the source's BeginRun and EndRun.
template <class Clock>
wire::WireRecording RecordLine(BenchRig<Clock>& rig, wire::WireSource& source,
                               std::string_view line) {
    FakeMessageService messages;
    std::int16_t count = 0;
    console::CommandList words{};
    console::CompileLine(line, count, words, messages);
    console::CommandList results{};
    source.BeginRun();
    rig.driver->ExecuteCommands(count, words, results);
    return source.EndRun();
}

} // namespace kestrin::testing
