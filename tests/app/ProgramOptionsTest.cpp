// The windowed program's arguments and the backend they open.
#include "app/ProgramOptions.h"
#include "app/ProgramBackend.h"
#include "backend/BackendTexts.h"
#include "backend/OpenBackend.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace kestrin::app {
namespace {

using backend::BackendMode;

// Covers the path from the windowed program's argument list to an open backend. The first part
// feeds ParseProgramArguments with good lists and compares the fields it fills, then with bad
// ones, which throw or, when a problem list is passed, are noted there. The second part calls
// OpenProgramBackend with simulated requests and checks the port, the notices and the status line.
// Bench files are written into temporary folders that vanish with each test.
struct ArgumentsCase {
    const char* name;
    std::vector<std::string> arguments;
    BackendMode mode;
    std::string benchFile;
    std::optional<std::string> iniFile;
    std::optional<std::string> commandFile;
};

void PrintTo(const ArgumentsCase& c, std::ostream* os) {
    *os << c.name << ":";
    for (const auto& argument : c.arguments)
        *os << " " << argument;
}

class ProgramArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ProgramArgumentsTest, Parse) {
    const auto& c = GetParam();
    const ProgramOptions options = ParseProgramArguments(c.arguments);
    EXPECT_EQ(options.backend.Mode, c.mode);
    EXPECT_EQ(options.backend.BenchFile, c.benchFile);
    EXPECT_EQ(options.iniFile, c.iniFile);
    EXPECT_EQ(options.commandFile, c.commandFile);
    // None of the cases in this table asks for help, so a parse that sets the flag is wrong for
    // each of them.
    EXPECT_FALSE(options.showHelp);
}

// What follows --sim is judged by its ending: "lab.INI" becomes the bench file, in capitals too,
// while "a.iic" stays the command file. With --sim= the value is the bench file whatever its
// ending, as "bench.txt" shows. After "--" even "--sim" is a file name, and a lone "-" is one as
// well.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ProgramArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"Nothing", {}, BackendMode::Automatic, "", std::nullopt, std::nullopt},
        ArgumentsCase{"CommandFile", {"a.iic"}, BackendMode::Automatic, "", std::nullopt, "a.iic"},
        ArgumentsCase{"OnlyTheFirstFileCounts",
                      {"a.iic", "b.iic"},
                      BackendMode::Automatic,
                      "",
                      std::nullopt,
                      "a.iic"},
        ArgumentsCase{
            "SimAlone", {"--sim"}, BackendMode::Simulated, "", std::nullopt, std::nullopt},
        ArgumentsCase{"SimThenCommandFile",
                      {"--sim", "a.iic"},
                      BackendMode::Simulated,
                      "",
                      std::nullopt,
                      "a.iic"},
        ArgumentsCase{"SimWithBench",
                      {"--sim", "lab.INI", "a.iic"},
                      BackendMode::Simulated,
                      "lab.INI",
                      std::nullopt,
                      "a.iic"},
        ArgumentsCase{"SimEquals",
                      {"--sim=bench.txt"},
                      BackendMode::Simulated,
                      "bench.txt",
                      std::nullopt,
                      std::nullopt},
        ArgumentsCase{
            "Hardware", {"--hw", "a.iic"}, BackendMode::Hardware, "", std::nullopt, "a.iic"},
        ArgumentsCase{
            "Ini", {"--ini", "my.ini", "a.iic"}, BackendMode::Automatic, "", "my.ini", "a.iic"},
        ArgumentsCase{
            "IniEquals", {"--ini=my.ini"}, BackendMode::Automatic, "", "my.ini", std::nullopt},
        ArgumentsCase{"FileAfterDoubleDash",
                      {"--", "--sim"},
                      BackendMode::Automatic,
                      "",
                      std::nullopt,
                      "--sim"},
        ArgumentsCase{"DashIsAFile", {"-"}, BackendMode::Automatic, "", std::nullopt, "-"}),
    [](const auto& info) { return std::string(info.param.name); });

// `message` is a fragment that the error text must contain, not the whole text, so the wording
// around it may change.
struct BadCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name << ":";
    for (const auto& argument : c.arguments)
        *os << " " << argument;
}

class BadProgramArgumentsTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadProgramArgumentsTest, AreRefusedByName) {
    try {
        ParseProgramArguments(GetParam().arguments);
        // Reached only if nothing was thrown; without it a wrongly accepted list would pass
        // unnoticed.
        FAIL() << "accepted";
    } catch (const ProgramArgumentError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// "--simulate" must not pass as a longer spelling of --sim. An equals sign with nothing after it
// is refused for both --ini and --sim. Both tests of this suite run over these cases, so a new
// entry has to yield exactly one problem when it follows valid arguments.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BadProgramArgumentsTest,
    ::testing::Values(BadCase{"UnknownOption", {"--simulate"}, "\"--simulate\""},
                      BadCase{"IniWithoutFile", {"--ini"}, "--ini"},
                      BadCase{"EmptyIni", {"--ini="}, "--ini"},
                      BadCase{"SimAndHw", {"--sim", "--hw"}, "--sim and --hw"},
                      BadCase{"EmptySimEquals", {"--sim="}, "--sim="}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the second form of the parser: given a problem list, it records the bad argument there and
// still returns the options it could read.
TEST_P(BadProgramArgumentsTest, AreNotedWhileTheOtherArgumentsStillCount) {
    std::vector<std::string> arguments{"--ini", "my.ini", "a.iic"};
    // The bad arguments go last, so "--ini" without a file finds nothing behind it to take, and
    // "--ini=" must not wipe out the "my.ini" read earlier.
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    std::vector<std::string> problems;
    const ProgramOptions options = ParseProgramArguments(arguments, &problems);
    // Fatal if the count differs, since front() below needs an entry.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems.front().find(GetParam().message), std::string::npos) << problems.front();
    EXPECT_EQ(options.iniFile, "my.ini");
    EXPECT_EQ(options.commandFile, "a.iic");
}

TEST(ProgramArgumentsHelp, IsAskedFor) {
    EXPECT_TRUE(ParseProgramArguments({"--help"}).showHelp);
    // Help counts after a command file too, not just as the first argument.
    EXPECT_TRUE(ParseProgramArguments({"a.iic", "-h"}).showHelp);
}

TEST(ProgramBackendTest, SimGivesTheDefaultBenchAndNamesItsDevices) {
    std::vector<std::string> notices;
    const backend::ChosenBackend chosen =
        OpenProgramBackend({BackendMode::Simulated, ""}, {}, notices);
    // Fatal on null, because the next line goes through the pointer.
    ASSERT_NE(chosen.Port, nullptr);
    EXPECT_EQ(chosen.Port->GetLptBase(0), 0x378);
    EXPECT_EQ(backend::StatusBarLine(chosen),
              "simulated bench: LPT1 0378, Philips Standard wiring, 24C02 at A0, 24C256 at AE, "
              "PCF8574 at 40, LM75 at 90 (chosen with --sim)");
    EXPECT_TRUE(notices.empty());
    const auto afterBusWork = backend::AfterBusWork(chosen);
    // The callable must not be empty for a bench; calling an empty std::function would throw.
    ASSERT_TRUE(afterBusWork);
    EXPECT_NO_THROW(afterBusWork());
}

TEST(ProgramBackendTest, ABadBenchFileIsReportedAndTheDefaultBenchStandsIn) {
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/bad.ini";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the backend reads it. The key "Colour" is what makes the file bad.
    std::ofstream(file) << "[Bench]\nLPT1=378\nColour=blue\n";
    std::vector<std::string> notices;
    const backend::ChosenBackend chosen =
        OpenProgramBackend({BackendMode::Simulated, file}, {}, notices);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(file), std::string::npos) << notices[0];
    // The single notice must name the file and also say what is used in its place.
    EXPECT_NE(notices[0].find("default bench"), std::string::npos) << notices[0];
    ASSERT_NE(chosen.Port, nullptr);
    // The bad file lists no device, so a 24C256 at AE shows that the default bench is in use.
    EXPECT_NE(backend::StatusBarLine(chosen).find("24C256 at AE"), std::string::npos);
}

TEST(ProgramBackendTest, ABenchFileIsUsed) {
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/lab.ini";
    // Port 278 and a 24C16 both differ from the default bench's 378 and 24C02, so neither check
    // below can pass by falling back to the default.
    std::ofstream(file) << "[Bench]\nLPT1=278\n[Device0]\nType=24C16\nAdr=A0\n";
    std::vector<std::string> notices;
    const backend::ChosenBackend chosen =
        OpenProgramBackend({BackendMode::Simulated, file}, {}, notices);
    // The streamed part is evaluated only when the check fails, and then notices[0] exists.
    EXPECT_TRUE(notices.empty()) << notices[0];
    ASSERT_NE(chosen.Port, nullptr);
    EXPECT_EQ(chosen.Port->GetLptBase(0), 0x278);
    EXPECT_NE(backend::StatusBarLine(chosen).find("24C16"), std::string::npos)
        << backend::StatusBarLine(chosen);
}

} // namespace
} // namespace kestrin::app
