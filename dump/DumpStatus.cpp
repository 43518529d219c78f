/*
 * Words the status line from plain values, without touching the bus or a widget. ByteJobText picks
 * the Load or Save text by the job's kind. Each of those tests its cases in order and returns at
 * the first that fits, so the order decides which message wins. A Load that nothing acknowledged
 * says so even when it stopped early, while a Save reports the early stop first.
 */
#include "dump/DumpStatus.h"

#include "eeprom/WriteCycle.h"
#include "platform/Conversion.h"

namespace kestrin::dump {

namespace {

constexpr std::size_t kNamedDevices = 4;

std::string Hex2(std::uint8_t value) {
    return platform::IntToHex(value, 2);
}

std::string Bytes(std::int32_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string LoadText(const ByteJob& job) {
    // The test for done > 0 keeps an empty job out: with 0 of 0 bytes both counts are equal, yet
    // the text has to be "Loaded 0 bytes".
    if (job.done > 0 && job.unanswered == job.done)
        return Hex2(job.device) + ": no acknowledge, nothing of " + job.file + " written";
    if (job.done < job.total)
        return "Load stopped after " + std::to_string(job.done) + " of " + Bytes(job.total) +
               " from " + job.file;
    std::string text = "Loaded " + Bytes(job.done) + " from " + job.file;
    if (job.unanswered > 0) text += "; " + std::to_string(job.unanswered) + " not acknowledged";
    return text;
}

std::string SaveText(const ByteJob& job) {
    if (job.done < job.total)
        return "Save stopped after " + std::to_string(job.done) + " of " + Bytes(job.total) +
               ", kept in " + job.file;
    // Comes before the acknowledge cases, which would name a device although there is none.
    if (job.noDevice)
        return "Saved " + Bytes(job.done) + " of FF to " + job.file + ": no device read yet";
    std::string text = "Saved " + Bytes(job.done) + " to " + job.file;
    if (job.done > 0 && job.unanswered == job.done)
        return text + ", all FF: " + Hex2(job.device) + " did not acknowledge";
    if (job.unanswered > 0)
        text += "; " + std::to_string(job.unanswered) + " not acknowledged, saved as FF";
    return text;
}

} // namespace

std::string SilentDevicesText(const std::set<std::uint8_t>& devices) {
    if (devices.empty()) return {};
    std::string text;
    std::size_t named = 0;
    // The set iterates in ascending order, so the lowest addresses are the ones named. Six silent
    // devices give four names "and 2 more".
    for (const std::uint8_t device : devices) {
        if (named == kNamedDevices) break;
        if (named > 0) text += ", ";
        text += Hex2(device);
        ++named;
    }
    if (devices.size() > named) text += " and " + std::to_string(devices.size() - named) + " more";
    return text + ": no acknowledge";
}

std::string EditNotWrittenText(std::uint8_t device, std::int32_t adr) {
    return Hex2(device) + ": no acknowledge, byte " +
           platform::UpperHex(static_cast<std::uint32_t>(adr), 2) + " not written";
}

std::string EditUnfinishedText(std::uint8_t device, std::int32_t adr) {
    return Hex2(device) + ": byte " + platform::UpperHex(static_cast<std::uint32_t>(adr), 2) +
           " sent, but the chip did not answer again within " +
           std::to_string(eeprom::kWriteCycleTimeoutMs) + " ms";
}

std::string ByteJobText(const ByteJob& job) {
    return job.kind == ByteJob::Kind::Load ? LoadText(job) : SaveText(job);
}

} // namespace kestrin::dump
