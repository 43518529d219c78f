#include "sim/VcdTrace.h"

#include <cerrno>
#include <cstring>
#include <iostream>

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
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr) {
        throw TraceError("Cannot write the trace file " + path_.string() + ": " +
                         std::strerror(errno));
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
        if (std::fwrite(buffer.data(), 1, buffer.size(), file_) != buffer.size()) failed_ = true;
        buffer.clear();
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

void VcdTrace::Flush() {
    if (file_ == nullptr) return;
    std::string& buffer = text_.Text();
    if (!failed_ && (std::fwrite(buffer.data(), 1, buffer.size(), file_) != buffer.size() ||
                     std::fflush(file_) != 0)) {
        failed_ = true;
    }
    buffer.clear();
    if (failed_) {
        throw TraceError("Cannot write the trace file " + path_.string() + ": " +
                         std::strerror(errno));
    }
}

void VcdTrace::Close(std::int64_t endNs) {
    if (file_ == nullptr) return;
    // A trace that never saw an edge still gets its header and the levels it started with.
    if (!startNs_) BeginAt(endNs - kLeadNs);
    text_.End(endNs - *startNs_);
    std::FILE* file = file_;
    bool ok = true;
    try {
        Flush();
    } catch (const TraceError&) {
        ok = false;
    }
    file_ = nullptr;
    if (std::fclose(file) != 0) ok = false;
    if (!ok) throw TraceError("Cannot write the trace file " + path_.string());
}

} // namespace kestrin::sim
