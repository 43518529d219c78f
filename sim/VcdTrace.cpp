#include "sim/VcdTrace.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace kestrin::sim {

namespace {

constexpr char kSdaId = '!';
constexpr char kSclId = '"';
constexpr char kChargePumpId = '#';
constexpr std::size_t kFlushSize = 1 << 16;

} // namespace

VcdTrace::VcdTrace(const std::filesystem::path& path, std::int64_t startNs, bool sda, bool scl,
                   bool chargePump)
    : path_(path), startNs_(startNs) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        throw TraceError("Cannot write the trace file " + path.string() + ": " +
                         std::strerror(errno));
    }
    buffer_.reserve(kFlushSize + 256);
    buffer_ += "$comment Kestrin simulated bench: SDA and SCL bus levels, charge-pump bit $end\n"
               "$timescale 1 ns $end\n"
               "$var wire 1 ! sda $end\n"
               "$var wire 1 \" scl $end\n"
               "$var wire 1 # cp $end\n"
               "$enddefinitions $end\n"
               "#0\n";
    Value(sda, kSdaId);
    Value(scl, kSclId);
    Value(chargePump, kChargePumpId);
}

VcdTrace::~VcdTrace() {
    try {
        Close(startNs_ + lastNs_);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    }
}

void VcdTrace::Stamp(std::int64_t nowNs) {
    std::int64_t rel = nowNs - startNs_;
    if (rel < lastNs_) rel = lastNs_; // never step back, whatever the clock did
    if (rel != lastNs_) {
        buffer_ += '#';
        buffer_ += std::to_string(rel);
        buffer_ += '\n';
        lastNs_ = rel;
    }
}

void VcdTrace::Value(bool level, char id) {
    buffer_ += level ? '1' : '0';
    buffer_ += id;
    buffer_ += '\n';
    if (buffer_.size() >= kFlushSize && !failed_) {
        // No exception from here: this runs inside a port write; Flush or Close reports it.
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
        buffer_.clear();
    }
}

void VcdTrace::OnLineChange(const LineChange& change) {
    if (file_ == nullptr) return;
    Stamp(change.timeNs);
    if (change.sdaChanged) Value(change.sda, kSdaId);
    if (change.sclChanged) Value(change.scl, kSclId);
}

void VcdTrace::OnChargePump(bool level, std::int64_t nowNs) {
    if (file_ == nullptr) return;
    Stamp(nowNs);
    Value(level, kChargePumpId);
}

void VcdTrace::Flush() {
    if (file_ == nullptr) return;
    if (!failed_ && (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size() ||
                     std::fflush(file_) != 0)) {
        failed_ = true;
    }
    buffer_.clear();
    if (failed_) {
        throw TraceError("Cannot write the trace file " + path_.string() + ": " +
                         std::strerror(errno));
    }
}

void VcdTrace::Close(std::int64_t endNs) {
    if (file_ == nullptr) return;
    const std::int64_t endRel = endNs - startNs_;
    const std::int64_t last = endRel > lastNs_ ? endRel : lastNs_ + 1;
    buffer_ += '#';
    buffer_ += std::to_string(last);
    buffer_ += '\n';
    lastNs_ = last;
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
