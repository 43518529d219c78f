#include "sim/VcdTrace.h"

#include <iostream>
#include <utility>

namespace kestrin::sim {

using platform::VcdText;

namespace {

constexpr std::size_t kFlushSize = 1 << 16;

} // namespace

VcdTrace::VcdTrace(const std::filesystem::path& path, std::int64_t startNs, bool sda, bool scl,
                   bool chargePump)
    : path_(path), pending_{sda, scl, chargePump, VcdText::kBenchComment} {
    Open();
    BeginAt(startNs);
}

VcdTrace::VcdTrace(const std::filesystem::path& path, const AtFirstEdge& start)
    : path_(path), pending_(start) {
    Open();
}

void VcdTrace::Open() {
    // The trace goes in whole when it is closed: a full disk or a read-only file is reported,
    // and a trace of an earlier run stays as it was.
    try {
        file_ = std::make_unique<platform::AtomicFile>(path_);
    } catch (const platform::AtomicFileError& e) {
        throw TraceError("Cannot write the trace file " + path_.string() + ": " + e.what());
    }
    text_.Text().reserve(kFlushSize + 256);
}

void VcdTrace::BeginAt(std::int64_t startNs) {
    startNs_ = startNs;
    text_.Header(pending_.comment, pending_.sda, pending_.scl, pending_.chargePump);
}

VcdTrace::~VcdTrace() {
    try {
        Close(startNs_.value_or(0) + text_.LastNs());
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    }
}

void VcdTrace::WriteIfFull() {
    std::string& buffer = text_.Text();
    if (buffer.size() >= kFlushSize && !failed_) {
        // No exception from here: this runs inside a port write; Flush or Close reports it.
        WriteOut();
    }
}

void VcdTrace::OnLineChange(const LineChange& change) {
    if (file_ == nullptr) return;
    if (!startNs_) BeginAt(change.timeNs - kLeadNs);
    text_.Stamp(change.timeNs - *startNs_);
    if (change.sdaChanged) text_.Value(change.sda, VcdText::kSdaId);
    if (change.sclChanged) text_.Value(change.scl, VcdText::kSclId);
    WriteIfFull();
}

void VcdTrace::OnChargePump(bool level, std::int64_t nowNs) {
    if (file_ == nullptr) return;
    if (!startNs_) {
        pending_.chargePump = level;
        return;
    }
    text_.Stamp(nowNs - *startNs_);
    text_.Value(level, VcdText::kChargePumpId);
    WriteIfFull();
}

void VcdTrace::WriteOut() {
    std::string& buffer = text_.Text();
    if (!failed_) {
        try {
            file_->Write(buffer);
        } catch (const platform::AtomicFileError& e) {
            failed_ = true;
            failure_ = e.what();
        }
    }
    buffer.clear();
}

void VcdTrace::Flush() {
    if (file_ == nullptr) return;
    WriteOut();
    if (failed_) {
        reported_ = true;
        throw TraceError("Cannot write the trace file " + path_.string() + ": " + failure_);
    }
}

void VcdTrace::Close(std::int64_t endNs) {
    if (file_ == nullptr) return;
    // A trace that never saw an edge still gets its header and the levels it started with.
    if (!startNs_) BeginAt(endNs - kLeadNs);
    text_.End(endNs - *startNs_);
    WriteOut();
    // Moved out first, so that later calls find no file and do nothing.
    const std::unique_ptr<platform::AtomicFile> file = std::move(file_);
    if (!failed_) {
        try {
            file->Commit();
        } catch (const platform::AtomicFileError& e) {
            failed_ = true;
            failure_ = e.what();
        }
    }
    // A failed trace is dropped whole (the old file stays), so the message says why, unless
    // a Flush has said so already.
    if (failed_ && !reported_)
        throw TraceError("Cannot write the trace file " + path_.string() + ": " + failure_);
}

} // namespace kestrin::sim
