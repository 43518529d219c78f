#include "cli/CliMain.h"

#include "cli/ChipCommands.h"
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/I2cToolsCommands.h"
#include "cli/Interrupt.h"
#include "cli/ProfileOption.h"
#include "console/CommandFile.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <sstream>

namespace kestrin::cli {

namespace {

constexpr const char* kFooter = R"(Exit status:
  0  everything ran
  1  a bus check failed (a line held low, or no port); transfer, get and set:
     a device did not acknowledge; read, write, verify, erase, dump and load:
     the chip did not answer; recover: the bus is still not free; --stretch-timeout:
     a device held SCL too long
  2  usage or input errors (bad option, syntax or conversion error, unreadable file)
  3  a verify found bytes that differ (verify, and write or erase unless --no-verify)
  130  interrupted (Ctrl-C), also in a wait for a held clock; what was done so far is kept
  141  the output's reader went away (| head); stopped as by Ctrl-C, the bench is kept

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

The default bench keeps its EEPROMs in $XDG_STATE_HOME/kestrin/bench
(~/.local/state/kestrin/bench); "kestrin-cli bench reset" erases them.
)";

std::vector<std::string> ReadLines(const std::string& file, std::istream& in) {
    if (file == "-") {
        std::ostringstream text;
        text << in.rdbuf();
        return console::ParseCommandText(text.str());
    }
    try {
        return console::LoadCommandFile(file);
    } catch (const std::runtime_error& e) {
        throw UsageError(e.what());
    }
}

} // namespace

int RunCli(int argc, const char* const* argv, std::istream& in, std::ostream& out,
           std::ostream& err, bool errIsTerminal) {
    CLI::App app{"Kestrin: talk to I2C devices through a parallel-port adapter, or the "
                 "simulated bench where there is no port.",
                 "kestrin-cli"};
    app.footer(kFooter);
    app.require_subcommand(1);
    app.fallthrough();

    GlobalOptions global;
    global.errIsTerminal = errIsTerminal;
    std::string simFile;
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
    app.add_option("--delay", global.delay, "bus delay in loop rounds, 0..65535, or auto")
        ->type_name("N|auto")
        ->capture_default_str();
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

    std::string runFile = "-";
    auto* run = app.add_subcommand("run", "run every line of a command file (- for stdin)");
    run->add_option("FILE", runFile, "command file, or - for standard input");

    std::string lineText;
    auto* line = app.add_subcommand("line", "run one command line");
    line->add_option("TEXT", lineText, "the command line, e.g. \"s A0 00 s A1 x x p\"")->required();

    auto* scan = app.add_subcommand("scan", "list the devices that answer their address");

    auto* recover = app.add_subcommand(
        "recover", "free a bus that a device stopped in the middle of a read holds low");

    auto* profilesCommand = app.add_subcommand(
        "profiles", "list the interface profiles of the settings file, * marks the active one");

    std::string compileText;
    auto* compile = app.add_subcommand("compile", "print the command words of a line");
    compile->add_option("TEXT", compileText, "the command line")->required();

    EepromOptions eeprom;
    std::string eepromFile;
    auto addEepromOptions = [&](CLI::App* sub) {
        sub->add_option("--adr", eeprom.adr, "device write address, hex")->capture_default_str();
        sub->add_option("--type", eeprom.type, "word address size: 8 or 16 bit")
            ->check(CLI::IsMember({8, 16}))
            ->capture_default_str();
        sub->add_option("--size", eeprom.size, "bytes, 1 to 32767")->capture_default_str();
    };
    auto* dump = app.add_subcommand("dump", "save the EEPROM into FILE, or print a hex dump");
    addEepromOptions(dump);
    dump->add_option("FILE", eepromFile, "image file to write (raw bytes)");
    auto* load = app.add_subcommand("load", "write FILE into the EEPROM, byte by byte");
    addEepromOptions(load);
    load->add_option("FILE", eepromFile, "image file to read (raw bytes)")->required();

    I2cToolsArguments i2cTools;
    AddI2cToolsCommands(app, i2cTools);

    ChipJobOptions chipJob;
    std::string chipFile;
    auto addChipOptions = [&](CLI::App* sub) {
        sub->add_option("--chip", chipJob.chip, "the part, e.g. 24C256 (see: kestrin-cli chips)")
            ->required()
            ->type_name("NAME");
        sub->add_option("--adr", chipJob.adr, "device write address, hex")->capture_default_str();
        sub->add_option("--start", chipJob.start, "first chip address (default 0; 0x or $ for hex)")
            ->type_name("ADR");
        sub->add_option("--size", chipJob.size,
                        "bytes (default: the image's, or to the chip's end)")
            ->type_name("N");
    };
    auto addImageOptions = [&](CLI::App* sub, const char* what) {
        sub->add_option("FILE", chipFile, what)->required();
        sub->add_option("--format", chipJob.format,
                        "bin, hex, srec, s19, s28 or s37 (default: by the file's extension)")
            ->type_name("FMT");
    };
    auto addWriteOptions = [&](CLI::App* sub) {
        sub->add_option("--fill", chipJob.fill,
                        "hex value for the gaps of a HEX or S-record image (default: left as they "
                        "are)")
            ->type_name("HEX");
        sub->add_flag("--cut", chipJob.cut,
                      "cut an image longer than the range instead of refusing it");
    };
    auto* chipsCommand =
        app.add_subcommand("chips", "list the EEPROMs the programmer knows, with their geometry");
    auto* readChip = app.add_subcommand("read", "read the chip into FILE, sequentially");
    addChipOptions(readChip);
    addImageOptions(readChip, "image file to write (.bin, .hex, .s19, .srec, ...)");
    auto* writeChip =
        app.add_subcommand("write", "write FILE into the chip page by page, then verify it");
    addChipOptions(writeChip);
    addImageOptions(writeChip, "image file to read (.bin, .hex, .s19, .srec, ...)");
    addWriteOptions(writeChip);
    writeChip->add_flag("--no-verify", chipJob.noVerify, "skip the verify after writing");
    auto* verifyChip = app.add_subcommand("verify", "compare the chip with FILE; exit 3 when "
                                                    "bytes differ");
    addChipOptions(verifyChip);
    addImageOptions(verifyChip, "image file to compare with");
    addWriteOptions(verifyChip);
    auto* eraseChip = app.add_subcommand("erase", "write one value over the chip, then verify");
    addChipOptions(eraseChip);
    eraseChip->add_option("--value", chipJob.value, "the value, hex")->capture_default_str();
    eraseChip->add_flag("--no-verify", chipJob.noVerify, "skip the verify after writing");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream usageOut;
        std::ostringstream usageErr;
        const int code = app.exit(e, usageOut, usageErr);
        out << usageOut.str();
        err << usageErr.str();
        return code == 0 ? kExitOk : kExitInputError;
    }
    if (simOption->count() > 0) global.simBench = simFile;

    try {
        if (compile->parsed()) return CompileText(compileText, out, err);
        if (profilesCommand->parsed()) return ListProfiles(global, out);
        if (chipsCommand->parsed()) return ListChips(out);
        const bool chipJobGiven = readChip->parsed() || writeChip->parsed() ||
                                  verifyChip->parsed() || eraseChip->parsed();
        if (chipJobGiven) CheckChipOptions(chipJob);
        // Read the input before the driver calibrates, so that a missing file costs nothing.
        std::vector<std::string> lines;
        if (run->parsed()) lines = ReadLines(runFile, in);
        if (line->parsed()) lines = {lineText};
        I2cToolsJob job = PrepareI2cToolsJob(i2cTools);
        if (job.kind == I2cToolsJob::Kind::BenchReset) return ResetDefaultBench(global, out);
        if (job.verbose) global.verbose = true;

        CliSession session(global, out, err);
        int code = kExitOk;
        if (job.kind != I2cToolsJob::Kind::None) code = RunI2cToolsJob(session, job);
        if (run->parsed() || line->parsed()) code = RunLines(session, lines);
        if (scan->parsed()) code = ScanBus(session);
        if (dump->parsed()) code = DumpEeprom(session, eeprom, eepromFile);
        if (load->parsed()) code = LoadEeprom(session, eeprom, eepromFile);
        if (readChip->parsed()) code = ReadChip(session, chipJob, chipFile);
        if (writeChip->parsed()) code = WriteChip(session, chipJob, chipFile);
        if (verifyChip->parsed()) code = VerifyChip(session, chipJob, chipFile);
        if (eraseChip->parsed()) code = EraseChip(session, chipJob);
        if (recover->parsed()) code = RecoverBus(session);
        session.Finish();
        // Nobody reads the output any more: end as a program killed by SIGPIPE would be seen by
        // the shell, but with the bench written back.
        if (OutputClosed()) return kExitOutputClosed;
        // Ctrl-C may have cancelled a transfer that then ran out: the command ended early.
        if (Interrupted() && code != kExitInterrupted && code != kExitInputError) {
            err << "interrupted\n";
            code = kExitInterrupted;
        }
        return code;
    } catch (const UsageError& e) {
        err << "Error: " << e.what() << '\n';
        return kExitInputError;
    } catch (const std::exception& e) {
        err << "Error: " << e.what() << '\n';
        return kExitInputError;
    }
}

} // namespace kestrin::cli
