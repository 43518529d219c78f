#include "wire/WireVcd.h"

#include "platform/AtomicFile.h"
#include "platform/VcdText.h"

namespace kestrin::wire {

std::string VcdOf(const WireRecording& recording) {
    using platform::VcdText;
    VcdText text;
    text.Header(recording.origin == WireOrigin::Bench ? VcdText::kBenchComment
                                                      : VcdText::kPortComment,
                recording.sda, recording.scl, recording.chargePump);
    const std::int64_t zero = recording.FirstNs() - VcdText::kLeadNs;
    // The charge-pump changes are merged in by time; at one instant the lines go first.
    auto pump = recording.chargePumpChanges.begin();
    const auto pumpUntil = [&](std::int64_t ns) {
        for (; pump != recording.chargePumpChanges.end() && pump->timeNs < ns; ++pump) {
            if (pump->timeNs < zero) continue;
            text.Stamp(pump->timeNs - zero);
            text.Value(pump->level, VcdText::kChargePumpId);
        }
    };
    for (const platform::LineChange& c : recording.changes) {
        pumpUntil(c.timeNs);
        text.Stamp(c.timeNs - zero);
        if (c.sdaChanged) text.Value(c.sda, VcdText::kSdaId);
        if (c.sclChanged) text.Value(c.scl, VcdText::kSclId);
    }
    // The trace goes on for the lead after the last change, with the pump's moves inside it.
    const std::int64_t end = recording.LastNs() + VcdText::kLeadNs;
    pumpUntil(end);
    text.End(end - zero);
    return std::move(text.Text());
}

std::optional<std::string> SaveVcd(const std::filesystem::path& path,
                                   const WireRecording& recording) {
    if (const auto failure = platform::WriteFileAtomically(path, VcdOf(recording))) {
        return "Cannot write the trace file " + path.string() + ": " + *failure;
    }
    return std::nullopt;
}

} // namespace kestrin::wire
