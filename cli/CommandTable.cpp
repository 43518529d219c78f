/*
 * Ties each subcommand's name and help text to the function that registers its options, and
 * carries the state one invocation hands to its handler. A row's function receives the command's
 * CLI::App and returns the handler; the handler later gets a CommandRun and asks it for the
 * session, which is built at that moment.
 */
#include "cli/Commands.h"

#include <array>

namespace kestrin::cli {

namespace {

// Size and element type are deduced from the rows, so each row spells out CommandRow and a new
// command needs no count changed.
const std::array kCommands{
    CommandRow{"run", "run every line of a command file (- for stdin)", AddRunCommand},
    CommandRow{"line", "run one command line", AddLineCommand},
    CommandRow{"scan", "list the devices that answer their address", AddScanCommand},
    CommandRow{"recover", "free a bus that a device stopped in the middle of a read holds low",
               AddRecoverCommand},
    CommandRow{"profiles",
               "list the interface profiles of the settings file, * marks the active one",
               AddProfilesCommand},
    CommandRow{"compile", "print the command words of a line", AddCompileCommand},
    CommandRow{"dump", "save the EEPROM into FILE, or print a hex dump", AddDumpCommand},
    CommandRow{"load", "write FILE into the EEPROM, byte by byte", AddLoadCommand},
    CommandRow{"detect", "print the bus's 7-bit address grid as i2cdetect does (0x08 to 0x77)",
               AddDetectCommand},
    CommandRow{"transfer", "send messages as one transfer, as i2ctransfer does: w1@0x50 0x00 r2",
               AddTransferCommand},
    CommandRow{"get", "read a register as i2cget does: get 0x48 0x00 w", AddGetCommand},
    CommandRow{"set", "write a register as i2cset does: set 0x50 0x10 0x42", AddSetCommand},
    CommandRow{"bench", "the default bench's chips, kept between runs", AddBenchCommand},
    CommandRow{"chips", "list the EEPROMs the programmer knows, with their geometry",
               AddChipsCommand},
    CommandRow{"read", "read the chip into FILE, sequentially", AddReadCommand},
    CommandRow{"write", "write FILE into the chip page by page, then verify it", AddWriteCommand},
    CommandRow{"verify", "compare the chip with FILE; exit 3 when bytes differ", AddVerifyCommand},
    CommandRow{"erase", "write one value over the chip, then verify", AddEraseCommand},
    CommandRow{"i2cdev",
               "run COMMAND with /dev/i2c-N on this bus, for i2c-tools, smbus2 and the like",
               AddI2cDevCommand},
};

} // namespace

std::span<const CommandRow> CommandTable() {
    return kCommands;
}

// Options and streams are held by reference and must outlive the run; changes to the options still
// count until the first Session() call.
CommandRun::CommandRun(GlobalOptions& global, std::istream& in, std::ostream& out,
                       std::ostream& err, SessionOpener open)
    : global_(global), in_(in), out_(out), err_(err), open_(std::move(open)) {}

// Destroying an opened session runs its Finish, but the session's destructor swallows what that
// throws; to see such an error, call Finish through OpenedSession() first.
CommandRun::~CommandRun() = default;

CliSession& CommandRun::Session() {
    if (!session_) {
        // If building throws, session_ stays null, so OpenedSession() still returns nullptr. A
        // custom opener has to throw or return a session, since the result is dereferenced below.
        session_ =
            open_ ? open_(global_, out_, err_) : std::make_unique<CliSession>(global_, out_, err_);
    }
    return *session_;
}

} // namespace kestrin::cli
