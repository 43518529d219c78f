#include "cli/CliMain.h"

#include "cli/ArgumentPlacement.h"
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "platform/Conversion.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace kestrin::cli {

namespace {

constexpr const char* kFooter = R"(Exit status:
  0  everything ran
  1  a bus check failed (a line held low, or no port); transfer, get and set:
     a device did not acknowledge; read, write, verify, erase, dump and load:
     the chip did not answer; recover: the bus is still not free; --stretch-timeout:
     a device held SCL too long; also: a write on standard output failed,
     "kestrin-cli: write error: ..."
  2  usage or input errors (bad option, syntax or conversion error, unreadable file)
  3  a verify found bytes that differ (verify, and write or erase unless --no-verify)
  130  interrupted (Ctrl-C), also in a wait for a held clock or for input; what was done
       so far is kept; 143 for SIGTERM and 129 for SIGHUP, which stop it the same way
  141  the output's reader went away (| head); stopped as by Ctrl-C, the bench is kept
  i2cdev ends with its command's status instead (127: the command could not be run)

Examples:
  kestrin-cli line "s A0 00 s A1 x x p"     read two bytes of the 24C02 at A0
  kestrin-cli run examples/demo.iic        run a command file on the simulated bench
  kestrin-cli scan                         list the devices that answer
  kestrin-cli recover                      free a bus that a device holds at "SDA low"
  kestrin-cli dump --adr AE --type 16 --size 256
  kestrin-cli detect                       the address grid, as i2cdetect prints it
  kestrin-cli transfer w1@0x50 0x00 r2     set the 24C02's pointer to 0, read 2 bytes
  kestrin-cli get 0x48 0x00 w              the LM75's temperature register
  kestrin-cli read --chip 24C256 --adr AE image.hex      save the whole 24C256
  kestrin-cli write --chip 24C256 --adr AE image.hex     program it page by page, then verify
  kestrin-cli i2cdev -- i2cdetect -y 1     i2c-tools and smbus2 on this bus, as /dev/i2c-1

The default bench keeps its EEPROMs in $XDG_STATE_HOME/kestrin/bench
(~/.local/state/kestrin/bench); "kestrin-cli bench reset" erases them.
)";

/// The options that come before the subcommand; returns --sim, whose count tells whether it
/// was given.
CLI::Option* AddGlobalOptions(CLI::App& app, GlobalOptions& global, std::string& simFile) {
    auto* simOption = app.add_option("--sim", simFile,
                                     "run on the simulated bench, described by BENCH.ini or the "
                                     "default bench")
                          ->expected(0, 1)
                          ->type_name("[BENCH.ini]");
    auto* hwOption = app.add_flag("--hw", global.forceHardware, "use real parallel ports only");
    simOption->excludes(hwOption);
    app.add_option("--port", global.port, "LPT1..LPT4 or a hex port address (default LPT1)")
        ->type_name("PORT");
    app.add_flag("--raw-port", global.rawPort,
                 "allow raw I/O at a --port address that is no listed or usual parallel port");
    auto* speedOption =
        app.add_option("--speed", global.speed,
                       "clocked bus timing: 100k (standard mode, the default) or 400k (fast "
                       "mode), each edge placed by the clock; no calibration")
            ->type_name("100k|400k");
    auto* delayOption = app.add_option("--delay", global.delay,
                                       "the delay loop instead: N loop rounds a delay, 0..65535, "
                                       "or auto (calibrated at start, about a second)")
                            ->type_name("N|auto");
    speedOption->excludes(delayOption);
    app.add_option("--trace", global.traceFile,
                   "write a VCD trace of SDA, SCL and the charge pump, from its first "
                   "edge (on a real port: what the driver drove and read back)")
        ->type_name("FILE.vcd");
    app.add_flag("--timing", global.timing,
                 "print the timing checker's report on stderr at exit (bench only)");
    app.add_option("--profile", global.profile,
                   "interface profile from the settings file (default: the active one)")
        ->type_name("NAME");
    app.add_option("--ini", global.iniFile, "the settings file (default: the window program's)")
        ->type_name("FILE");
    app.add_option("--stretch-timeout", global.stretchTimeout,
                   "cancel a transfer once a device has held SCL low this long, 0 to 86400000 "
                   "(default: wait without limit, as 0 does)")
        ->type_name("MS");
    app.add_flag("-v,--verbose", global.verbose,
                 "name the backend on stderr also when stderr is no terminal");
    app.add_flag("--quiet", global.quiet,
                 "no notices on stderr where a command line leans on an easily mistyped rule "
                 "(\"12x\", \"00p\", \"xx\", \"00s\")");
    return simOption;
}

/// After a command that opened the session: the bench written back, and how the run ended.
int FinishSession(CliSession& session, int code, std::ostream& err) {
    session.Finish();
    // Nobody reads the output any more: end as a program killed by SIGPIPE would be seen by
    // the shell, but with the bench written back.
    if (OutputClosed()) return kExitOutputClosed;
    // A stop signal may have cancelled a transfer that then ran out: the command ended early.
    // One that came after the work was done cut nothing, and the command's own status stands.
    if (InterruptCutWork() && code != InterruptedExitCode() && code != kExitInputError) {
        err << "interrupted\n";
        code = InterruptedExitCode();
    }
    return code;
}

} // namespace

int RunCli(int argc, const char* const* argv, std::istream& in, std::ostream& out,
           std::ostream& err, bool errIsTerminal, bool inIsTerminal, const SessionOpener& open) {
    CLI::App app{"Kestrin: talk to I2C devices through a parallel-port adapter, or the "
                 "simulated bench where there is no port.",
                 "kestrin-cli"};
    app.footer(kFooter);
    // The parser's own messages quote what was typed (a word it did not expect, a value its
    // check refused); a control byte or an escape sequence in it must not reach the terminal
    // as such.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return platform::PrintableText(e.what()) + "\nRun with --help for more information.\n";
    });
    app.require_subcommand(1);
    app.fallthrough();

    GlobalOptions global;
    global.errIsTerminal = errIsTerminal;
    global.inIsTerminal = inIsTerminal;
    std::string simFile;
    CLI::Option* simOption = AddGlobalOptions(app, global, simFile);

    std::vector<std::pair<CLI::App*, CommandHandler>> commands;
    for (const CommandRow& row : CommandTable()) {
        CLI::App* command = app.add_subcommand(row.name, row.description);
        // A command's help ends with its own examples, which its file sets, not the program's
        // whole footer that every subcommand would inherit.
        command->footer(std::string{});
        commands.emplace_back(command, row.add(*command));
    }

    const ArgumentPlacement placement =
        PlaceArguments(app, std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (const std::string problem = PlacementError(placement); !problem.empty()) {
        err << "Error: " << platform::PrintableText(problem) << '\n';
        return kExitInputError;
    }
    std::vector<const char*> placed{argc > 0 ? argv[0] : "kestrin-cli"};
    for (const std::string& word : placement.args)
        placed.push_back(word.c_str());

    try {
        app.parse(static_cast<int>(placed.size()), placed.data());
    } catch (const CLI::ParseError& e) {
        if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr &&
            app.get_subcommands().empty()) {
            err << "Error: give a subcommand (kestrin-cli --help lists them)";
            if (placement.takenAsValue) {
                err << "; '" << platform::PrintableText(*placement.takenAsValue)
                    << "' was read as the bench file of --sim";
            }
            err << '\n';
            return kExitInputError;
        }
        std::ostringstream usageOut;
        std::ostringstream usageErr;
        const int code = app.exit(e, usageOut, usageErr);
        out << usageOut.str();
        err << usageErr.str();
        return code == 0 ? kExitOk : kExitInputError;
    }
    if (simOption->count() > 0) global.simBench = simFile;

    try {
        for (auto& [command, handler] : commands) {
            if (!command->parsed()) continue;
            CommandRun run(global, in, out, err, open);
            const int code = handler(run);
            CliSession* session = run.OpenedSession();
            return session ? FinishSession(*session, code, err) : code;
        }
        return kExitOk;
    } catch (const std::exception& e) {
        // Every refusal quotes what was given: an option's value, or a file name inside a text
        // built by the layer that read the file. Shown escaped here, whoever built the text.
        err << "Error: " << platform::PrintableText(e.what()) << '\n';
        return kExitInputError;
    }
}

} // namespace kestrin::cli
