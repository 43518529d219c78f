#pragma once
// The subcommands of kestrin-cli, one file each, all over one CliSession.

#include "cli/CliSession.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrin::cli {

/// Runs every line as the window's Send All does and prints each result line.
int RunLines(CliSession& session, const std::vector<std::string>& lines);

/// Prints "Dev: A0" for every write address that answers.
int ScanBus(CliSession& session);

/// Frees a bus that a device stuck in a read holds: clocks SCL until SDA is let go, then sends
/// a stop. 0 and the result on stdout when both lines are high, else 1 and why on stderr.
int RecoverBus(CliSession& session);

/// Prints the command words of one line ("0x01A0 0x0000 ..."); needs no bus.
int CompileText(const std::string& text, std::ostream& out, std::ostream& err);

struct EepromOptions {
    std::string adr = "A0"; ///< the device's write address, hex
    int type = 8;           ///< 8 or 16 bit word addresses
    std::string size = "128";
};

/// Saves the EEPROM into `file`, or prints a hex dump when `file` is empty.
int DumpEeprom(CliSession& session, const EepromOptions& options, const std::string& file);

/// Writes `file` into the EEPROM byte by byte, polling for the acknowledge after each byte.
int LoadEeprom(CliSession& session, const EepromOptions& options, const std::string& file);

} // namespace kestrin::cli
