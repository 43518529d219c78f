/*
 * Declares the -y, -f and -a flags for commands; CLI11 keeps a reference to each bool passed in,
 * so it must outlive the parsing of the command line.
 */
#include "cli/I2cToolsCommon.h"

#include <CLI/CLI.hpp>

namespace kestrin::cli {

void AddYesFlag(CLI::App& command, bool& yes) {
    command.add_flag("-y", yes, "accepted as i2c-tools take it; kestrin-cli never asks");
}

void AddForceFlag(CLI::App& command, bool& force) {
    command.add_flag("-f", force,
                     "accepted as i2c-tools take it; no kernel driver holds a chip here");
}

void AddAllFlag(CLI::App& command, bool& allAddresses) {
    command.add_flag("-a", allAddresses, "allow the reserved addresses 0x00-0x07, 0x78-0x7f");
}

} // namespace kestrin::cli
