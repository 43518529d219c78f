#pragma once
// kestrin-cli's EEPROM programmer commands: chips, read, write, verify and erase, on the
// programmer core at the speed of the bus.

#include "cli/CliSession.h"

#include <iosfwd>
#include <string>

namespace kestrin::cli {

/// A verify (or a write's verify) that found bytes that differ.
inline constexpr int kExitVerifyFailed = 3;

struct ChipJobOptions {
    std::string chip;         ///< --chip NAME, required
    std::string adr = "A0";   ///< --adr, the device's write address, hex
    std::string start;        ///< --start, empty: 0
    std::string size;         ///< --size, empty: the image's, or to the chip's end
    std::string format;       ///< --format, empty: by the file's extension
    std::string fill;         ///< --fill VALUE for the gaps of an image, empty: none
    bool cut = false;         ///< --cut: an image longer than the range is cut, not refused
    bool noVerify = false;    ///< --no-verify
    std::string value = "FF"; ///< erase: the value, hex
};

/// Prints the catalogue: name, size, page, word-address bytes, block bits.
int ListChips(std::ostream& out);

/// Reads the range into `file`, written whole only when the whole range was read.
int ReadChip(CliSession& session, const ChipJobOptions& options, const std::string& file);
/// Writes `file` into the chip page by page, then verifies unless told not to.
int WriteChip(CliSession& session, const ChipJobOptions& options, const std::string& file);
/// Compares the chip with `file`; exit kExitVerifyFailed when bytes differ.
int VerifyChip(CliSession& session, const ChipJobOptions& options, const std::string& file);
/// Writes one value over the range, then verifies unless told not to.
int EraseChip(CliSession& session, const ChipJobOptions& options);

/// Checks the options that need no bus (chip name, numbers, the file and its fit), so that a
/// mistake costs no calibration. Throws UsageError.
void CheckChipOptions(const ChipJobOptions& options);

} // namespace kestrin::cli
