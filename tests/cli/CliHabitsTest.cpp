// kestrin-cli's small habits: how it takes what people type out of habit (port names in lower
// case, i2c-tools' -f and bus number, an option before its subcommand, a command line in
// words) and how each refusal says what is wrong.
#include "CliRun.h"
#include "cli/Commands.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kestrin::testing::Cli;

struct HabitCase {
    const char* name;
    std::vector<std::string> args; ///< after --sim --delay 0
    int code;
    std::string errHas;        ///< empty: stderr stays empty
    std::string outHas = "";   ///< a part of stdout, when something must come out
    std::string errLacks = ""; ///< a text stderr must not hold
};

void PrintTo(const HabitCase& c, std::ostream* os) {
    *os << c.name << ":";
    for (const auto& a : c.args)
        *os << " " << a;
}

class CliHabit : public ::testing::TestWithParam<HabitCase> {};

TEST_P(CliHabit, AnswersAsAUserExpects) {
    const HabitCase& c = GetParam();
    std::vector<std::string> args{"--sim", "--delay", "0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = Cli(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.errHas.empty()) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
    }
    if (!c.outHas.empty()) {
        EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
    }
    if (c.code != 0) {
        EXPECT_EQ(r.out, "") << "a refusal sends nothing";
    }
    if (!c.errLacks.empty()) {
        EXPECT_EQ(r.err.find(c.errLacks), std::string::npos) << r.err;
    }
    // The window's conversion text puts "$0" before a typed hex value; no CLI message does.
    EXPECT_EQ(r.err.find("$0"), std::string::npos) << r.err;
}

const std::string kBusHint = "stands where i2c-tools take the bus number, and there is no bus "
                             "number here: --sim, --hw and --port choose the bus";

INSTANTIATE_TEST_SUITE_P(
    Cases, CliHabit,
    ::testing::Values(
        // --port: the names in any case; a name or address with no adapter said plainly.
        HabitCase{"PortInLowerCase", {"--port", "lpt1", "scan"}, 0, "", "Dev: A0\n"},
        HabitCase{"PortInMixedCase", {"--port", "Lpt1", "line", "s A0 p"}, 0, "", "sA0+p \n"},
        HabitCase{"PortAsItsAddress", {"--port", "378", "line", "s A0 p"}, 0, "", "sA0+p \n"},
        HabitCase{"NoAdapterAtLpt2",
                  {"--port", "lpt2", "line", "s A0 p"},
                  2,
                  "Error: no adapter at LPT2; the bench's adapter is at LPT1\n",
                  "",
                  "I2C Error"},
        HabitCase{"NoAdapterAtAnAddress",
                  {"--port", "278", "scan"},
                  2,
                  "Error: no adapter at 0278; the bench's adapter is at 0378 (LPT1)\n"},
        HabitCase{"NoPortAtAll",
                  {"--port", "lpt5", "scan"},
                  2,
                  "Error: --port 'lpt5' is no port: LPT1 to LPT4, or a hex port address such "
                  "as 378\n"},
        // -f as i2c-tools scripts pass it: taken, and nothing changes.
        HabitCase{"GetTakesF", {"get", "-f", "-y", "0x48", "0x00", "w"}, 0, "", "0x0019\n"},
        HabitCase{"SetTakesF", {"set", "-f", "0x20", "0xf0"}, 0, ""},
        HabitCase{"TransferTakesF",
                  {"transfer", "-f", "-y", "w1@0x48", "0x00", "r2"},
                  0,
                  "",
                  "0x19 0x00\n"},
        // A first argument written as i2c-tools write their bus number, whatever its value.
        HabitCase{"SetWithBus10",
                  {"set", "10", "0x50", "0x10"},
                  2,
                  "Error: '10' " + kBusHint +
                      "; without it: kestrin-cli set 0x50 0x10 (chip 10 "
                      "is 0x0a)\n"},
        HabitCase{"SetWithBus1",
                  {"set", "-y", "1", "0x50", "0x10", "0x42"},
                  2,
                  "'1' " + kBusHint + "; without it: kestrin-cli set 0x50 0x10 0x42"},
        HabitCase{"SetWithBus0", {"set", "0", "0x20", "0xf0"}, 2, "'0' " + kBusHint},
        HabitCase{"GetWithBus8", {"get", "8", "0x48"}, 2, "'8' " + kBusHint},
        HabitCase{"GetWithBus80", {"get", "80"}, 2, "'80' " + kBusHint + " (chip 80 is 0x50)"},
        HabitCase{"GetWithBus300",
                  {"get", "-y", "300", "0x48", "0x00", "w"},
                  2,
                  "'300' " + kBusHint + "; without it: kestrin-cli get 0x48 0x00 w\n"},
        HabitCase{"TransferWithBus",
                  {"transfer", "-y", "12", "w1@0x48", "0x00", "r2"},
                  2,
                  "'12' " + kBusHint + "; without it: kestrin-cli transfer w1@0x48 0x00 r2\n"},
        HabitCase{"ChipInOctalStays", {"get", "0110", "0x00", "w"}, 0, "", "0x0019\n"},
        HabitCase{"OneArgumentTooMany",
                  {"get", "0x48", "0x00", "w", "x"},
                  2,
                  "Error: unexpected argument 'x': get takes ADDRESS [REGISTER [MODE]]\n"},
        // Subcommands: an unknown one is named; an option before its own is taken.
        HabitCase{"UnknownSubcommand",
                  {"scna"},
                  2,
                  "Error: unknown subcommand 'scna' (kestrin-cli --help lists them)\n"},
        HabitCase{
            "NoSubcommand", {}, 2, "Error: give a subcommand (kestrin-cli --help lists them)"},
        HabitCase{"FlagBeforeItsSubcommand", {"-y", "detect", "0x50", "0x50"}, 0, "", "50: 50 "},
        HabitCase{"OptionsBeforeTheirSubcommand",
                  {"--adr", "90", "--size=2", "dump"},
                  0,
                  "",
                  "0  19 00 "},
        HabitCase{"OptionOfAnotherSubcommand",
                  {"--adr", "AE", "scan"},
                  2,
                  "Error: --adr is an option of dump, load, read, write, verify and erase, not "
                  "of kestrin-cli or scan: write it after the subcommand's name\n"},
        HabitCase{"OptionOfNone",
                  {"--colour", "scan"},
                  2,
                  "Error: --colour is no option of kestrin-cli or scan\n"},
        // A command line given as words.
        HabitCase{"LineInWords",
                  {"line", "s", "A0", "00", "p"},
                  2,
                  "Error: line takes the command line as one argument: quote it, as in "
                  "kestrin-cli line \"s A0 00 p\"\n"},
        HabitCase{"CompileInWords",
                  {"compile", "s", "A0"},
                  2,
                  "quote it, as in kestrin-cli compile \"s A0\""},
        // dump's and load's options say what is wrong with them.
        HabitCase{"DumpAdrNotHex",
                  {"dump", "--adr", "G0"},
                  2,
                  "Error: --adr 'G0' is no device write address (hex, 00 to FE)\n"},
        HabitCase{"DumpSizeZero",
                  {"dump", "--size", "0"},
                  2,
                  "Error: --size '0' is too small: dump and load take 1 to 32767 bytes\n"},
        HabitCase{"DumpSizeTooLarge",
                  {"dump", "--size", "40000"},
                  2,
                  "Error: --size '40000' is too large: dump and load take 1 to 32767 bytes\n"},
        HabitCase{"DumpSizeNoNumber",
                  {"dump", "--size", "lots"},
                  2,
                  "Error: --size 'lots' is no number (decimal, or hex after 0x or $)\n"},
        HabitCase{"LoadSizePast32Bits",
                  {"load", "--size", "0x100000000", "x.bin"},
                  2,
                  "Error: --size '0x100000000' is too large"},
        // The programmer's range: a number no chip reaches is too large, not "no number".
        HabitCase{"StartPast32Bits",
                  {"read", "--chip", "24C02", "--start", "99999999999", "x.bin"},
                  2,
                  "Error: --start '99999999999' is too large: no chip has that many bytes\n"},
        HabitCase{"StartPastTheChip",
                  {"read", "--chip", "24C02", "--start", "0x300", "x.bin"},
                  2,
                  "start 0300 is past the end of the 24C02"},
        // A hex number too long for 32 bits, in the user's own digits.
        HabitCase{"LineNumberTooLarge",
                  {"line", "s 123456789 p"},
                  2,
                  "Error: line 1: '123456789' is too large for a hex number (more than 32 "
                  "bits)\n"},
        HabitCase{"CompileNumberTooLarge",
                  {"compile", "s 1234567890"},
                  2,
                  "Error: '1234567890' is too large for a hex number (more than 32 bits)\n"}),
    [](const ::testing::TestParamInfo<HabitCase>& info) { return info.param.name; });

// With a bench whose only port is LPT2, the driver's default LPT1 has no adapter.
TEST(CliHabits, TheDefaultPortOnABenchWhoseAdapterIsElsewhere) {
    QTemporaryDir dir;
    const std::string bench = dir.filePath("bench.ini").toStdString();
    std::ofstream(bench) << "[Bench]\nLPT1=0\nLPT2=278\n[Device0]\nType=PCF8574\nAdr=40\n";
    const auto moved = Cli({"--sim", bench, "--delay", "0", "scan"});
    EXPECT_EQ(moved.code, 2);
    EXPECT_EQ(moved.err, "Error: no adapter at LPT1; the bench's adapter is at LPT2\n");
    const auto there = Cli({"--sim", bench, "--delay", "0", "--port", "lpt2", "scan"});
    EXPECT_EQ(there.code, 0) << there.err;
    EXPECT_EQ(there.out, "Dev: 40\n");
}

// Each subcommand's help is its own: its options and its examples, not the program's footer.
TEST(CliHabits, EachSubcommandsHelpShowsItsOwnExamples) {
    for (const kestrin::cli::CommandRow& row : kestrin::cli::CommandTable()) {
        const auto r = Cli({row.name, "--help"});
        EXPECT_EQ(r.code, 0) << row.name;
        EXPECT_NE(r.out.find(std::string("  kestrin-cli ") + row.name), std::string::npos)
            << row.name << ":\n"
            << r.out;
        EXPECT_EQ(r.out.find("Exit status"), std::string::npos) << row.name << ":\n" << r.out;
        EXPECT_EQ(r.out.find("XDG_STATE_HOME"), std::string::npos) << row.name;
    }
    const auto global = Cli({"--help"});
    EXPECT_NE(global.out.find("Exit status"), std::string::npos);
}

} // namespace
