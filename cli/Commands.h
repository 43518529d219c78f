#pragma once
// kestrin-cli's subcommands as one table. Each row names a command; the command's own file adds
// its options and arguments and returns what runs once they are parsed. A handler checks its
// arguments first and opens the session (the backend and the calibration) only then, so that a
// typo costs no calibration.

#include "cli/CliMain.h"
#include "cli/CliSession.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <span>

namespace CLI {
class App;
}

namespace kestrin::cli {

/// One invocation as a handler sees it: the global options, the streams, and the session.
class CommandRun {
  public:
    CommandRun(GlobalOptions& global, std::istream& in, std::ostream& out, std::ostream& err,
               SessionOpener open = {});
    ~CommandRun();

    GlobalOptions& Global() { return global_; }
    std::istream& In() { return in_; }
    std::ostream& Out() { return out_; }
    std::ostream& Err() { return err_; }
    /// The session, built on the first call from the global options.
    CliSession& Session();
    /// The session if a handler opened one, else nullptr.
    CliSession* OpenedSession() { return session_.get(); }

  private:
    GlobalOptions& global_;
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    SessionOpener open_;
    std::unique_ptr<CliSession> session_;
};

/// What a command does once the parse has filled its options; returns the exit status.
using CommandHandler = std::function<int(CommandRun& run)>;

struct CommandRow {
    const char* name;
    const char* description;
    /// Adds the command's options and arguments; the handler owns what they fill.
    CommandHandler (*add)(CLI::App& command);
};

/// Every subcommand, in the order --help lists them.
std::span<const CommandRow> CommandTable();

// The commands, one file each (get and set share one, as do the programmer's).
CommandHandler AddRunCommand(CLI::App& command);      // RunCommand.cpp
CommandHandler AddLineCommand(CLI::App& command);     // RunCommand.cpp
CommandHandler AddCompileCommand(CLI::App& command);  // RunCommand.cpp
CommandHandler AddScanCommand(CLI::App& command);     // ScanCommand.cpp
CommandHandler AddRecoverCommand(CLI::App& command);  // RecoverCommand.cpp
CommandHandler AddProfilesCommand(CLI::App& command); // ProfileOption.cpp
CommandHandler AddDumpCommand(CLI::App& command);     // EepromCommands.cpp
CommandHandler AddLoadCommand(CLI::App& command);     // EepromCommands.cpp
CommandHandler AddDetectCommand(CLI::App& command);   // DetectCommand.cpp
CommandHandler AddTransferCommand(CLI::App& command); // TransferCommand.cpp
CommandHandler AddGetCommand(CLI::App& command);      // RegisterCommands.cpp
CommandHandler AddSetCommand(CLI::App& command);      // RegisterCommands.cpp
CommandHandler AddBenchCommand(CLI::App& command);    // BenchCommand.cpp
CommandHandler AddChipsCommand(CLI::App& command);    // ChipCommands.cpp
CommandHandler AddReadCommand(CLI::App& command);     // ChipCommands.cpp
CommandHandler AddWriteCommand(CLI::App& command);    // ChipCommands.cpp
CommandHandler AddVerifyCommand(CLI::App& command);   // ChipCommands.cpp
CommandHandler AddEraseCommand(CLI::App& command);    // ChipCommands.cpp
CommandHandler AddI2cDevCommand(CLI::App& command);   // I2cDevCommand.cpp

} // namespace kestrin::cli
