// kestrin-cli with the profiles of the settings file: --profile, the active profile by
// default, and the profiles subcommand.

#include "ProfileTestSupport.h"

#include "backend/SettingsLocation.h"
#include "cli/CliRun.h"
#include "cli/ProfileOption.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <ostream>

namespace {

using kestrin::testing::CliResult;
using kestrin::testing::kBuiltInFile;
using kestrin::testing::SettingsFolder;

class CliProfiles : public ::testing::Test {
  protected:
    // The --ini option goes in front of the given arguments, so these runs use the test's own
    // folder and not the settings file the tool would pick by default.
    CliResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--ini", folder.Path().string()});
        return kestrin::testing::RunKestrinCli(std::move(args));
    }
    /// A bench with a 24C02 at A0 behind an adapter of the given wiring.
    std::string Bench(const std::string& wiring) const {
        // The wiring is part of the file name, so benches with different wirings can exist side by
        // side. The stream is a temporary and closes at the end of its statement, so the file is
        // complete before the tool opens it.
        const auto path = folder.Path().parent_path() / ("bench-" + wiring + ".ini");
        std::ofstream(path) << "[Bench]\nLPT1=378\nWiring=" << wiring
                            << "\n[Device0]\nType=24C02\nAdr=A0\n";
        return path.string();
    }
    // The 15 is the length of "ActiveProfile=0", so exactly that text is replaced. If the built-in
    // file lost this line, find() would return npos and replace() would throw.
    std::string WithActive(int n, const std::string& extra = "") const {
        std::string file = kBuiltInFile;
        file.replace(file.find("ActiveProfile=0"), 15, "ActiveProfile=" + std::to_string(n));
        return file + extra;
    }
    SettingsFolder folder;
};

TEST_F(CliProfiles, ListsTheProfilesMarkingTheActiveOneAndWritesNothing) {
    // Run before a file is put in the folder: the listing then falls back on the built-in profiles
    // with the first one active, and must not create the file.
    const auto none = Cli({"profiles"});
    EXPECT_EQ(none.code, 0) << none.err;
    EXPECT_EQ(none.out, "* Philips Standard\n  Mir-Tronic\n");
    EXPECT_FALSE(folder.Exists());

    // The extra empty [Profiles] header is kept in the comparison: the file is checked as raw
    // text, so even a rewrite with the same meaning would show.
    folder.Put(WithActive(1) + "[Profiles]\n");
    const std::string before = folder.Raw();
    const auto stored = Cli({"profiles"});
    EXPECT_EQ(stored.out, "  Philips Standard\n* Mir-Tronic\n");
    EXPECT_EQ(folder.Raw(), before);

    // --profile chooses for a run; the listing still tells which profile the file has active.
    const auto chosen = Cli({"--profile", "Philips Standard", "profiles"});
    EXPECT_EQ(chosen.code, 0) << chosen.err;
    EXPECT_EQ(chosen.out, "  Philips Standard\n* Mir-Tronic\n");
}

struct WiringCase {
    const char* name;
    int active;             ///< ActiveProfile in the settings file
    const char* profileArg; ///< --profile, or null for none
    const char* wiring;     ///< the bench's adapter
    const char* resultLine;
};

void PrintTo(const WiringCase& c, std::ostream* os) {
    *os << c.name;
}

class CliWiring : public CliProfiles, public ::testing::WithParamInterface<WiringCase> {};

// The chip acknowledges only when the profile in use fits the bench's wiring. In the result line
// "+" marks an acknowledged byte and "-" one that was not. The byte read is FF either way, so the
// signs after A0, 00 and A1 tell the cases apart.
TEST_P(CliWiring, TheProfileDecidesWhetherTheChipAnswers) {
    const WiringCase& c = GetParam();
    folder.Put(WithActive(c.active));
    std::vector<std::string> args{"--sim", Bench(c.wiring), "--delay", "0"};
    // Options have to stand before the subcommand, so --profile is added ahead of "line".
    if (c.profileArg) args.insert(args.end(), {"--profile", c.profileArg});
    args.insert(args.end(), {"line", "s A0 00 s A1 x p"});
    const auto r = Cli(args);
    EXPECT_EQ(r.out, c.resultLine) << r.err;
    // A chip that does not answer is a result and not an error, so the exit code is 0 in the
    // mismatched cases too.
    EXPECT_EQ(r.code, 0) << r.err;
}

// The first three cases take the active profile from the file. The last two name the other one:
// once it makes the chip answer, once it silences it, so --profile wins in both directions.
INSTANTIATE_TEST_SUITE_P(
    Profiles, CliWiring,
    ::testing::Values(WiringCase{"ActivePhilipsOnPhilips", 0, nullptr, "Philips Standard",
                                 "sA0+ 00+ sA1+ rFF-p \n"},
                      WiringCase{"ActivePhilipsOnMirTronic", 0, nullptr, "Mir-Tronic",
                                 "sA0- 00- sA1- rFF-p \n"},
                      WiringCase{"ActiveMirTronicOnMirTronic", 1, nullptr, "Mir-Tronic",
                                 "sA0+ 00+ sA1+ rFF-p \n"},
                      WiringCase{"NamedMirTronicOverActivePhilips", 0, "Mir-Tronic", "Mir-Tronic",
                                 "sA0+ 00+ sA1+ rFF-p \n"},
                      WiringCase{"NamedPhilipsOverActiveMirTronic", 1, "Philips Standard",
                                 "Mir-Tronic", "sA0- 00- sA1- rFF-p \n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    // Text of the settings file for the run; the test also checks that the refusal leaves it
    // unchanged.
    std::string settings;
    std::vector<std::string> args;
    std::string errorPart;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class CliRefusal : public CliProfiles, public ::testing::WithParamInterface<RefusalCase> {};

// A refusal means exit code 2, an empty standard output and a reason in the error text. Only a
// part of that text is compared, so its remaining wording may change.
TEST_P(CliRefusal, StopsWithAnInputErrorBeforeAnyBusWork) {
    const RefusalCase& c = GetParam();
    folder.Put(c.settings);
    const std::string before = folder.Raw();
    const auto r = Cli(c.args);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
    EXPECT_EQ(folder.Raw(), before);
}

// Names match by case, so "mir-tronic" is not found. ActiveProfile 4 with Count 1 points past the
// list. The third file has no ActiveProfile and still reaches profile A, whose default "0x12" is
// refused. The removed option must be named in the error.
INSTANTIATE_TEST_SUITE_P(
    Profiles, CliRefusal,
    ::testing::Values(RefusalCase{"UnknownName",
                                  kBuiltInFile,
                                  {"--sim", "--profile", "mir-tronic", "scan"},
                                  "Error: no profile named 'mir-tronic'"},
                      RefusalCase{"NoActiveProfile",
                                  "[Profiles]\nCount=1\nActiveProfile=4\nProfile0=A\n",
                                  {"--sim", "scan"},
                                  "no active profile"},
                      RefusalCase{"InvalidDefaults",
                                  "[Profiles]\nCount=1\nProfile0=A\n[Profile0]\nDefault2=0x12\n",
                                  {"--sim", "scan"},
                                  "profile 'A'"},
                      RefusalCase{"TheOldMapOptionIsGone",
                                  kBuiltInFile,
                                  {"--sim", "--map", "Mir-Tronic", "scan"},
                                  "--map"}),
    [](const auto& info) { return std::string(info.param.name); });

#ifdef KESTRIN_WINDOW_PROGRAM_PATH
TEST(CliSettingsFile, IsTheWindowProgramsFileUnlessIniNamesOne) {
    // The inputs are filled from the same environment the tool sees, so both sides choose under
    // equal conditions. An explicit path is returned as given, whatever the tool's folder is.
    kestrin::backend::SettingsLocationInputs window;
    window.executable = KESTRIN_WINDOW_PROGRAM_PATH;
    window.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME").toStdString();
    window.home = qEnvironmentVariable("HOME").toStdString();
    const std::filesystem::path cliFolder = std::filesystem::path(KESTRIN_CLI_PATH).parent_path();
    EXPECT_EQ(kestrin::cli::SettingsFileFor(std::nullopt, cliFolder),
              kestrin::backend::ChooseSettingsFile(window));
    EXPECT_EQ(kestrin::cli::SettingsFileFor(std::string("/tmp/x.ini"), cliFolder), "/tmp/x.ini");
}
#endif

struct WindowProgramCase {
    const char* name;
    std::vector<std::string> files; ///< what the layout holds, relative to its root
    const char* toolFolder;         ///< where kestrin-cli runs from
    const char* expected;           ///< the window program it takes, relative to the root
};

void PrintTo(const WindowProgramCase& c, std::ostream* os) {
    *os << c.name;
}

class CliWindowProgram : public ::testing::TestWithParam<WindowProgramCase> {};

TEST_P(CliWindowProgram, IsFoundFromTheToolsOwnFolder) {
    const auto& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path root = dir.path().toStdString();
    for (const auto& file : c.files) {
        // An ofstream creates a file but not its folders, so these come first. Empty files are
        // enough, as the search goes by path alone.
        std::filesystem::create_directories((root / file).parent_path());
        std::ofstream(root / file) << "";
    }
    std::filesystem::create_directories(root / c.toolFolder);
    EXPECT_EQ(kestrin::cli::WindowProgramNear(root / c.toolFolder), root / c.expected);
}

// The tool's own folder is looked at first, then the app folder beside it. With no window program
// in either place the answer is still the path next to the tool, although no such file exists.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CliWindowProgram,
    ::testing::Values(
        WindowProgramCase{"Installed", {"bin/kestrin-cli", "bin/kestrin"}, "bin", "bin/kestrin"},
        WindowProgramCase{"BuildTree", {"cli/kestrin-cli", "app/kestrin"}, "cli", "app/kestrin"},
        WindowProgramCase{"BesideWinsOverTheBuildTreesPlace",
                          {"cli/kestrin-cli", "cli/kestrin", "app/kestrin"},
                          "cli",
                          "cli/kestrin"},
        WindowProgramCase{"NoWindowProgramAnywhere", {"bin/kestrin-cli"}, "bin", "bin/kestrin"}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy of the built tool in a folder of its own must read the settings file there, not the
// one of the build tree it came from.
TEST(CliSettingsFile, ACopiedToolReadsTheFileBesideItselfNotTheBuildTrees) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path bin = std::filesystem::path(dir.path().toStdString()) / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(KESTRIN_CLI_PATH, bin / "kestrin-cli");
    // The name "Beside" is not a built-in profile, so seeing it in the output proves which file
    // was read.
    std::ofstream(bin / "kestrin.ini")
        << "[Profiles]\nCount=1\nActiveProfile=0\nProfile0=Beside\n[Profile0]\n";
    QProcess cli;
    // Started directly, since the Cli() helper passes --ini and that would bypass the search being
    // tested.
    cli.start(QString::fromStdString((bin / "kestrin-cli").string()), {"profiles"});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_EQ(cli.readAllStandardOutput().toStdString(), "* Beside\n");
}

} // namespace
