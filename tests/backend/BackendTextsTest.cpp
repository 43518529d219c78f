// The two lines that say which backend runs: kestrin-cli's on stderr, the window's status bar.
#include "backend/BackendTexts.h"

#include "sim/Bench.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace kestrin;
using backend::BackendKind;

namespace {

// The bench a choice may stand on: LPT1 0378, Philips Standard wiring, a 24C02 at A0.
sim::BenchConfig OneEepromBench() {
    // LPT1 at 0378 and the Philips Standard wiring are the defaults of BenchConfig; only the chip
    // is added here. If those defaults change, the expected texts in both tables change with them.
    sim::BenchConfig config;
    config.devices.push_back(sim::MakeDevice("24C02", 0xA0));
    return config;
}

// Fills in just the fields that the texts are made from. The bench is passed as a plain pointer to
// an object in the calling test, which has to stay alive while the choice is in use; null stands
// for a bench not built yet.
backend::ChosenBackend Choice(BackendKind kind, sim::Bench* bench,
                              const std::vector<std::string>& realPorts,
                              const std::string& reason) {
    backend::ChosenBackend chosen;
    chosen.Kind = kind;
    chosen.Bench = bench;
    chosen.RealPorts = realPorts;
    chosen.Reason = reason;
    return chosen;
}

// One set of fields with the two lines it must give. KeepProblem comes last and has a default, so
// only the case that needs it spells it out.
struct TextsCase {
    const char* Name;
    BackendKind Kind;
    bool WithBench; ///< a bench with LPT1 0378 and a 24C02 at A0 stands behind the choice
    std::vector<std::string> RealPorts;
    std::string Reason;
    std::string CliLine;
    std::string StatusLine;
    std::string KeepProblem = ""; ///< why the default bench's chips are not kept
};

// The reason is printed with the name because it is the field that moves about between the two
// lines, which helps when reading a failure.
void PrintTo(const TextsCase& c, std::ostream* os) {
    *os << c.Name << " (reason \"" << c.Reason << "\")";
}

class BackendTextsTest : public ::testing::TestWithParam<TextsCase> {};

TEST_P(BackendTextsTest, BuildsBothLinesFromTheFields) {
    const TextsCase& c = GetParam();
    // Built for every case, even those that pass null, and declared before the choice so that it
    // outlives the pointer held there.
    sim::Bench bench(OneEepromBench());
    backend::ChosenBackend chosen =
        Choice(c.Kind, c.WithBench ? &bench : nullptr, c.RealPorts, c.Reason);
    // Set apart from the helper's arguments, since the other tests that use Choice have no need of
    // it.
    chosen.KeepProblem = c.KeepProblem;
    EXPECT_EQ(backend::BackendLine(chosen), c.CliLine);
    EXPECT_EQ(backend::StatusBarLine(chosen), c.StatusLine);
}

// With a bench, the two lines carry the same facts in opposite order: the command line gives the
// reason first and the bench in brackets, the status bar the bench first and the reason in
// brackets. An empty reason drops its brackets or colon altogether. Without a bench to describe,
// both lines are equal. For real ports the reason follows a semicolon, and a refusal begins with
// "--hw:" in both.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackendTextsTest,
    ::testing::Values(
        TextsCase{"BenchChosenWithSim",
                  BackendKind::Bench,
                  true,
                  {},
                  "chosen with --sim",
                  "simulated bench: chosen with --sim (bench: LPT1 0378, Philips Standard wiring, "
                  "24C02 at A0)",
                  "simulated bench: LPT1 0378, Philips Standard wiring, 24C02 at A0 (chosen with "
                  "--sim)"},
        TextsCase{"BenchForLackOfAPort",
                  BackendKind::Bench,
                  true,
                  {},
                  "no parallel port found",
                  "simulated bench: no parallel port found (bench: LPT1 0378, Philips Standard "
                  "wiring, 24C02 at A0)",
                  "simulated bench: LPT1 0378, Philips Standard wiring, 24C02 at A0 (no parallel "
                  "port found)"},
        TextsCase{"BenchWithoutAReason",
                  BackendKind::Bench,
                  true,
                  {},
                  "",
                  "simulated bench (bench: LPT1 0378, Philips Standard wiring, 24C02 at A0)",
                  "simulated bench: LPT1 0378, Philips Standard wiring, 24C02 at A0"},
        TextsCase{"BenchNotYetBuilt",
                  BackendKind::Bench,
                  false,
                  {},
                  "no parallel port found",
                  "simulated bench: no parallel port found",
                  "simulated bench: no parallel port found"},
        // The window says so on its status bar; kestrin-cli says it on a line of its own.
        TextsCase{"DefaultBenchNotKept",
                  BackendKind::Bench,
                  true,
                  {},
                  "no parallel port found",
                  "simulated bench: no parallel port found (bench: LPT1 0378, Philips Standard "
                  "wiring, 24C02 at A0)",
                  "simulated bench: LPT1 0378, Philips Standard wiring, 24C02 at A0 (no parallel "
                  "port found); no home folder to keep the default bench's chips in",
                  "no home folder to keep the default bench's chips in"},
        TextsCase{"OneRealPort",
                  BackendKind::Hardware,
                  false,
                  {"LPT1 0x0378 (parport0)"},
                  "",
                  "real parallel port: LPT1 0x0378 (parport0)",
                  "real parallel port: LPT1 0x0378 (parport0)"},
        TextsCase{"TwoRealPortsAndOneInUse",
                  BackendKind::Hardware,
                  false,
                  {"LPT2 0x0278 (parport1)", "LPT3 0x03BC (parport2)"},
                  "parport0 is in use by another program (lp0)",
                  "real parallel ports: LPT2 0x0278 (parport1), LPT3 0x03BC (parport2); parport0 "
                  "is in use by another program (lp0)",
                  "real parallel ports: LPT2 0x0278 (parport1), LPT3 0x03BC (parport2); parport0 "
                  "is in use by another program (lp0)"},
        TextsCase{"Refused",
                  BackendKind::Refused,
                  false,
                  {},
                  "no parallel port found (load ppdev)",
                  "--hw: no parallel port found (load ppdev)",
                  "--hw: no parallel port found (load ppdev)"}),
    [](const ::testing::TestParamInfo<TextsCase>& info) { return info.param.Name; });

} // namespace

namespace {

// Heading and Details are the two lines of the split status bar. Details is the joined form of a
// list of parts, and it is empty where there is nothing to add.
struct PartsCase {
    const char* Name;
    BackendKind Kind;
    bool WithBench;
    std::vector<std::string> RealPorts;
    std::string Reason;
    std::string Heading;
    std::string Details;
};

void PrintTo(const PartsCase& c, std::ostream* os) {
    *os << c.Name << " (reason \"" << c.Reason << "\")";
}

// Runs over a table of its own, because StatusBarParts splits the same fields differently from the
// one-line texts above.
class StatusBarPartsTest : public ::testing::TestWithParam<PartsCase> {};

// A device that holds SCL and a line held low are what the second line keeps when cut.
TEST(StatusBarParts, MarkTheClockStretcherAndTheLineHeldLowAsKeyFacts) {
    // Starts from the one-chip bench and adds the two things that ought to be marked, so ordinary
    // and key parts occur side by side.
    sim::BenchConfig config = OneEepromBench();
    config.devices.push_back(sim::MakeDevice("STRETCH", 0x20));
    config.sclLowFault = true;
    // The configuration is complete before the bench is built from it; the device and the fault
    // both have to be in place by this line.
    sim::Bench bench(config);
    const backend::StatusBarText parts =
        backend::StatusBarParts(Choice(BackendKind::Bench, &bench, {}, "chosen with --sim"));
    // Copied into pairs so that one comparison covers the text, the key flag and the order of the
    // parts.
    std::vector<std::pair<std::string, bool>> seen;
    for (const platform::StatusPart& part : parts.details)
        seen.emplace_back(part.text, part.key);
    // The order is port, wiring, devices as they were added, then the line fault. Address 0x20 is
    // shown as "20", in hex without a prefix. Only the last two parts carry the key flag; an
    // ordinary chip such as the 24C02 does not.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"bench: LPT1 0378", false},
                                                               {"Philips Standard wiring", false},
                                                               {"24C02 at A0", false},
                                                               {"STRETCH at 20", true},
                                                               {"SCL held low", true}}));
}

// Two lines that each fit the window: what runs and why first, so neither is lost to the other.
TEST_P(StatusBarPartsTest, PutWhatRunsAndWhyAboveWhatStandsThere) {
    const PartsCase& c = GetParam();
    sim::Bench bench(OneEepromBench());
    // The choice is a temporary, but the parts are returned as a value of their own and are read
    // after it has gone.
    const backend::StatusBarText parts = backend::StatusBarParts(
        Choice(c.Kind, c.WithBench ? &bench : nullptr, c.RealPorts, c.Reason));
    EXPECT_EQ(parts.heading, c.Heading);
    // Joined before comparing, so this checks wording, order and separators; the key flags are
    // left to the test above.
    EXPECT_EQ(platform::JoinParts(parts.details), c.Details);
}

// Where the reason lands depends on the kind. For a bench it goes into the heading in brackets,
// and the details describe the bench, or stay empty if there is none yet. For real ports the
// heading lists the usable ones and the reason about the busy port moves to the details. A refusal
// puts everything in the heading.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusBarPartsTest,
    ::testing::Values(PartsCase{"BenchForLackOfAPort",
                                BackendKind::Bench,
                                true,
                                {},
                                "no parallel port found",
                                "simulated bench (no parallel port found)",
                                "bench: LPT1 0378, Philips Standard wiring, 24C02 at A0"},
                      PartsCase{"BenchWithoutAReason",
                                BackendKind::Bench,
                                true,
                                {},
                                "",
                                "simulated bench",
                                "bench: LPT1 0378, Philips Standard wiring, 24C02 at A0"},
                      PartsCase{"BenchNotYetBuilt",
                                BackendKind::Bench,
                                false,
                                {},
                                "chosen with --sim",
                                "simulated bench (chosen with --sim)",
                                ""},
                      PartsCase{
                          "TwoRealPortsAndOneInUse",
                          BackendKind::Hardware,
                          false,
                          {"LPT2 0x0278 (parport1)", "LPT3 0x03BC (parport2)"},
                          "parport0 is in use by another program (lp0)",
                          "real parallel ports: LPT2 0x0278 (parport1), LPT3 0x03BC (parport2)",
                          "parport0 is in use by another program (lp0)"},
                      PartsCase{"Refused",
                                BackendKind::Refused,
                                false,
                                {},
                                "no parallel port found",
                                "--hw: no parallel port found",
                                ""}),
    [](const ::testing::TestParamInfo<PartsCase>& info) { return info.param.Name; });

} // namespace
