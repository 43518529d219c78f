// An output named by any other spelling of the bench file or a chip's image would destroy it:
// kestrin-cli refuses it before the session opens, and the file stays byte for byte.
#include "CliRun.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using kestrin::testing::CliResult;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The command that writes `file`, on the bench file `bench` (empty: the default bench);
/// `probe` is a trace that exists afterwards only if the session was opened.
using OutputCommand = std::function<std::vector<std::string>(
    const std::string& bench, const std::string& file, const std::string& probe)>;

struct Output {
    const char* name;
    OutputCommand args;
    bool probes; ///< the probe trace shows whether the session opened
};

std::vector<std::string> OnBench(const std::string& bench, std::vector<std::string> args) {
    std::vector<std::string> all{"--sim"};
    if (!bench.empty()) all.push_back(bench);
    all.insert(all.end(), {"--delay", "0"});
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

const Output kOutputs[] = {
    {"read",
     [](const std::string& bench, const std::string& file, const std::string& probe) {
         return OnBench(bench, {"--trace", probe, "read", "--chip", "24C02", file});
     },
     true},
    {"dump",
     [](const std::string& bench, const std::string& file, const std::string& probe) {
         return OnBench(bench, {"--trace", probe, "dump", "--size", "16", file});
     },
     true},
    {"trace",
     [](const std::string& bench, const std::string& file, const std::string&) {
         return OnBench(bench, {"--trace", file, "line", "s A0 00 s A1 x p"});
     },
     false},
};

// In the test's folder: bench.ini with a 24C02 at A0 on chips/a0.bin (written) and one at A2
// on chips/a2.bin (not written yet). `spell` names the output; `what` is the file it is, or
// empty for a file of its own, which the command writes as always.
struct Alias {
    const char* name;
    std::function<std::string(const fs::path& dir)> spell;
    const char* what;
};

const char* const kA0 = "the image of the 24C02 at A0 on the bench";
const char* const kA2 = "the image of the 24C02 at A2 on the bench";

const Alias kAliases[] = {
    {"TheImagePathItself", [](const fs::path& d) { return (d / "chips" / "a0.bin").string(); },
     kA0},
    {"ASymbolicLinkToTheImage",
     [](const fs::path& d) {
         fs::create_symlink("chips/a0.bin", d / "link.bin");
         return (d / "link.bin").string();
     },
     kA0},
    {"AHardLinkToTheImage",
     [](const fs::path& d) {
         fs::create_hard_link(d / "chips" / "a0.bin", d / "hard.bin");
         return (d / "hard.bin").string();
     },
     kA0},
    {"APathThroughDotAndDotDot",
     [](const fs::path& d) {
         fs::create_directory(d / "other");
         return (d / "other" / ".." / "." / "chips" / "a0.bin").string();
     },
     kA0},
    {"AnImageNotWrittenYetThroughALinkedFolder",
     [](const fs::path& d) {
         fs::create_directory_symlink("chips", d / "linked");
         return (d / "linked" / "a2.bin").string();
     },
     kA2},
    {"TheBenchFileThroughALink",
     [](const fs::path& d) {
         fs::create_symlink("bench.ini", d / "bench-link.ini");
         return (d / "bench-link.ini").string();
     },
     "the bench file"},
    {"AFileOfItsOwnBesideTheImages",
     [](const fs::path& d) { return (d / "chips" / "out.bin").string(); }, nullptr},
};

class OutputAlias : public ::testing::TestWithParam<std::tuple<Output, Alias>> {
  protected:
    fs::path Dir() const { return dir.path().toStdString(); }
    QTemporaryDir dir;
};

TEST_P(OutputAlias, IsRefusedBeforeAnythingIsWritten) {
    const auto& [output, alias] = GetParam();
    const fs::path d = Dir();
    fs::create_directory(d / "chips");
    const std::string image(256, '\x5A');
    std::ofstream(d / "chips" / "a0.bin", std::ios::binary) << image;
    const fs::path bench = d / "bench.ini";
    const std::string benchText = "[Device0]\nType=24C02\nAdr=A0\nImage=chips/a0.bin\n"
                                  "[Device1]\nType=24C02\nAdr=A2\nImage=chips/a2.bin\n";
    std::ofstream(bench) << benchText;
    const std::string file = alias.spell(d);
    const fs::path probe = d / "probe.vcd";

    const CliResult r = kestrin::testing::Cli(output.args(bench.string(), file, probe.string()));

    EXPECT_EQ(Slurp(d / "chips" / "a0.bin"), image) << "the chip's image was written over";
    EXPECT_EQ(Slurp(bench), benchText) << "the bench file was written over";
    EXPECT_FALSE(fs::exists(d / "chips" / "a2.bin")) << "an image was made";
    if (alias.what == nullptr) {
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(fs::exists(file));
        return;
    }
    EXPECT_EQ(r.code, 2) << r.err;
    const std::string option = output.probes ? "" : "--trace ";
    EXPECT_EQ(r.err.rfind("Error: " + option + file + " is " + alias.what, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("; choose another file\n"), std::string::npos) << r.err;
    if (output.probes) {
        EXPECT_FALSE(fs::exists(probe)) << "the session was opened";
    }
    // Nothing was left beside the files either: no temporary output.
    for (const auto& entry : fs::directory_iterator(d / "chips"))
        EXPECT_EQ(entry.path().filename(), "a0.bin");
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Output, Alias>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputAlias,
                         ::testing::Combine(::testing::ValuesIn(kOutputs),
                                            ::testing::ValuesIn(kAliases)),
                         CaseName);

void PrintTo(const std::tuple<Output, Alias>& c, std::ostream* os) {
    *os << std::get<0>(c).name << " to " << std::get<1>(c).name;
}

// The default bench keeps its chips in the state folder (each test has its own): a read into
// one of them, by a linked folder, is refused, also for a chip no run has written yet.
TEST(DefaultBenchOutputs, TheKeptChipsAreRefusedByAnyName) {
    const fs::path state = std::getenv("XDG_STATE_HOME");
    ASSERT_EQ(kestrin::testing::Cli({"--sim", "--delay", "0", "line", "s A0 00 42 p"}).code, 0);
    const fs::path kept = state / "kestrin" / "bench";
    const std::string image = Slurp(kept / "24c02-a0.bin");
    ASSERT_EQ(image.substr(0, 1), "\x42");
    QTemporaryDir dir;
    const fs::path linked = fs::path(dir.path().toStdString()) / "chips";
    fs::create_directory_symlink(kept, linked);

    CliResult r = kestrin::testing::Cli(
        {"--sim", "--delay", "0", "read", "--chip", "24C02", (linked / "24c02-a0.bin").string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "Error: " + (linked / "24c02-a0.bin").string() +
                         " is the image of the 24C02 at A0 on the bench (" +
                         (kept / "24c02-a0.bin").string() + "); choose another file\n");
    EXPECT_EQ(Slurp(kept / "24c02-a0.bin"), image);

    r = kestrin::testing::Cli({"--sim", "--delay", "0", "dump", "--adr", "AE", "--type", "16",
                               (linked / "24c256-ae.bin").string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("is the image of the 24C256 at AE on the bench"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(kept / "24c256-ae.bin"));
}

} // namespace
