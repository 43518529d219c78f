#pragma once
// A command line run on the bench with a driver, recorded for the wire view.

#include "console/CommandLanguage.h"
#include "support/BenchRig.h"
#include "support/FakeMessageService.h"
#include "wire/WireSource.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::testing {

/// Compiles and runs `line` between the sources' BeginRun and EndRun; one recording each.
template <class Clock>
std::vector<wire::WireRecording> RecordLine(BenchRig<Clock>& rig,
                                            std::initializer_list<wire::WireSource*> sources,
                                            std::string_view line) {
    FakeMessageService messages;
    std::int16_t count = 0;
    console::CommandList words{};
    console::CompileLine(line, count, words, messages);
    console::CommandList results{};
    for (wire::WireSource* source : sources)
        source->BeginRun();
    rig.driver->ExecuteCommands(count, words, results);
    std::vector<wire::WireRecording> recordings;
    for (wire::WireSource* source : sources)
        recordings.push_back(source->EndRun());
    return recordings;
}

template <class Clock>
wire::WireRecording RecordLine(BenchRig<Clock>& rig, wire::WireSource& source,
                               std::string_view line) {
    return std::move(RecordLine(rig, {&source}, line).front());
}

} // namespace kestrin::testing
