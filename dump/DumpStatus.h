#pragma once
// The one-line texts of the dump window's status line: which devices do not acknowledge, an
// edit that could not be written, and what a finished Load or Save did. No widget types.

#include <cstdint>
#include <set>
#include <string>

namespace kestrin::dump {

/// "A0: no acknowledge"; several: "A2, A4: no acknowledge"; past four, "and N more". Empty
/// for none.
std::string SilentDevicesText(const std::set<std::uint8_t>& devices);

/// An edit of the byte at `adr` that `device` did not take: "A0: no acknowledge, byte 12 not
/// written".
std::string EditNotWrittenText(std::uint8_t device, std::int32_t adr);

/// An edit whose device took the byte but did not answer within the write's polling time.
std::string EditUnfinishedText(std::uint8_t device, std::int32_t adr);

/// A finished byte-by-byte Load or Save, for its one line on the status line.
struct ByteJob {
    enum class Kind { Load, Save };
    Kind kind = Kind::Load;
    std::string file;            ///< the file's name as the user knows it, without folders
    std::int32_t done = 0;       ///< bytes moved
    std::int32_t total = 0;      ///< bytes the job set out to move
    std::int32_t unanswered = 0; ///< of `done`, the bytes the device did not acknowledge
    std::uint8_t device = 0;     ///< the device address, for the text
    bool noDevice = false;       ///< Save before any Read: no device, every byte FF
};

/// "Loaded 10 bytes from ten.bin", "Saved 256 bytes to x.bin", "Load stopped after 12 of 64
/// bytes from x.bin", "A0: no acknowledge, nothing of x.bin written", ...
std::string ByteJobText(const ByteJob& job);

} // namespace kestrin::dump
