#pragma once
// The one-line results of programming jobs, as both front ends show them.

#include "chips/ChipCatalogue.h"
#include "eeprom/Programmer.h"

#include <string>

namespace kestrin::eeprom {

/// "4096 bytes read", "no answer from A2 at 0100: 256 of 4096 bytes written", "the chip at A0
/// did not finish writing 0140 within 500 ms: ...", "bus check failed (SDA low) at 0100: ...",
/// "stopped at 0100: 256 of 4096 bytes written". `verb` is what was done to the bytes.
std::string DescribeJob(const chips::ChipInfo& chip, const JobReport& report,
                        const std::string& verb);

/// A finished verify: "4096 bytes verified" or "3 of 4096 bytes differ: 0010 wanted 41 read
/// FF, ...", listing the first few.
std::string DescribeDifferences(const chips::ChipInfo& chip, const JobReport& verify);

/// A write followed by its verify: "4096 bytes written and verified", or what went wrong.
std::string DescribeWriteAndVerify(const chips::ChipInfo& chip, const JobReport& write,
                                   const JobReport& verify);

} // namespace kestrin::eeprom
