// The line runner on the simulated bench: what each kind of line comes to and what goes over
// the wire for it, the order of the hooks in a pass, and the bus scan.
#include "console/LineRunner.h"
#include "platform/Conversion.h"
#include "sim/BenchClock.h"
#include "support/BenchRig.h"
#include "support/FakeMessageService.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using kestrin::console::DeviceLine;
using kestrin::console::LineOutcome;
using kestrin::console::LineRunner;
using kestrin::console::PassHooks;
using kestrin::console::ScanForDevices;
using kestrin::testing::kCheck;

namespace {

// Runs console lines on a simulated bench and checks both ends of each: the outcome handed back
// and the trace of the bus. The fixture seeds the EEPROM and joins a runner to the rig's driver
// and pump and to a message service that records what it gets. The parameterized cases send one
// line each, the pass tests feed several through RunPass with hooks that watch or end it, and the
// last test scans the bus. The pump count runs on within a test, so a test with two passes has to
// compare differences.
class OnBench : public ::testing::Test,
                protected kestrin::testing::BenchRig<kestrin::sim::ManualBenchClock> {
  protected:
    // The two bytes sit at addresses 0 and 1, so a read that first sets the address to 00 gives
    // r12 and then r34. Both the case table and the pass test count on these values.
    OnBench() : BenchRig(kestrin::sim::DefaultBenchConfig()) {
        Eeprom(0xA0).MutableMemory()[0] = 0x12;
        Eeprom(0xA0).MutableMemory()[1] = 0x34;
    }
    kestrin::testing::FakeMessageService messages;
    // Has to stay below `messages`: members are built in the order they are declared, and this
    // initialiser uses it. The driver and the pump come from the base class, which is built
    // earlier still.
    LineRunner runner{*driver, pump, messages};
};

struct LineCase {
    const char* name;
    std::string line;
    LineOutcome::Kind kind;
    std::string result; ///< the result line, when executed
    std::string wire;   ///< what went over the bus
    // Left at npos by each case without a syntax error, so those cases also check that no position
    // is reported.
    std::size_t errorPosition = std::string::npos;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << '"' << c.line << '"';
}

class RunLineCases : public OnBench, public ::testing::WithParamInterface<LineCase> {};

TEST_P(RunLineCases, GivesThisOutcomeAndThisWire) {
    const LineCase& c = GetParam();
    const LineOutcome outcome = runner.RunLine(c.line);
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.error.position, c.errorPosition);
    // Compared for the kinds that send nothing as well: their wire is wholly empty, without even
    // the kCheck part that stands before an executed line.
    EXPECT_EQ(Wire(), c.wire);
    // Only a syntax error shows the box; the front end chose how through `messages`.
    EXPECT_EQ(messages.messages.size(), c.kind == LineOutcome::Kind::SyntaxError ? 1u : 0u);
}

// Positions count from 0, so the q of "s A0 0q" is at 6. In the first long line "s A0" and 250
// blanks make 254 characters, which leaves the 6 as number 255 and the 1 beyond the limit.
INSTANTIATE_TEST_SUITE_P(
    Lines, RunLineCases,
    ::testing::Values(
        LineCase{"ReadsTheEeprom", "s A0 00 s A1 x x p", LineOutcome::Kind::Executed,
                 "sA0+ 00+ sA1+ r12+ r34-p ", kCheck + "S A0+ 00+ Sr A1+ 12+ 34- P"},
        LineCase{"NobodyAnswers", "s 42 p", LineOutcome::Kind::Executed, "s42-p ",
                 kCheck + "S 42- P"},
        LineCase{"CommentOnly", "; nothing to send", LineOutcome::Kind::Nothing, "", ""},
        LineCase{"SyntaxErrorSendsNothing", "s A0 0q", LineOutcome::Kind::SyntaxError, "", "", 6},
        // Cut at 255 characters, "61" would send 06: the line goes nowhere.
        LineCase{"CommandsBeyond255CharactersSendNothing", "s A0" + std::string(250, ' ') + "61 p",
                 LineOutcome::Kind::TooLong, "", ""},
        LineCase{"ACommentBeyond255CharactersIsDroppedAndTheLineRuns",
                 "s 42 p" + std::string(260, ' ') + "; note", LineOutcome::Kind::Executed, "s42-p ",
                 kCheck + "S 42- P"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnBench, ANumberThatDoesNotConvertRaisesBeforeTheBus) {
    // As hex, nine digits are more than 32 bits can hold. The start and A0 stand before the
    // number, so the empty wire shows that the whole line is converted before any of it is sent.
    EXPECT_THROW(runner.RunLine("s A0 123456789 p"), kestrin::platform::ConversionError);
    EXPECT_EQ(Wire(), "");
}

TEST_F(OnBench, APassPumpsAfterEveryLineAndReadsEachLineWhenItsTurnComes) {
    std::vector<std::string> lines{"s A0 00 p", "s A0 0q", "; later", "s A1 x p"};
    std::vector<std::string> seen;
    PassHooks hooks;
    hooks.afterLine = [&](int line, const LineOutcome& outcome) {
        seen.push_back(std::to_string(line) + ":" + outcome.result + "@" +
                       std::to_string(pump.count));
        if (line == 0) lines[2] = "s 42 p"; // an edit during the run reaches the later line
        return true;
    };
    const auto end = runner.RunPass(
        0, 3, [&](int line) { return lines[line]; }, hooks);
    EXPECT_TRUE(end.syntaxError);
    EXPECT_FALSE(end.cancelledBefore);
    EXPECT_EQ(seen, (std::vector<std::string>{"0:sA0+ 00+p @0", "1:@1", "2:s42-p @2",
                                              "3:sA1+ r12-p @3"}));
    EXPECT_EQ(pump.count, 4);
}

TEST_F(OnBench, ACancelBeforeALineAndAStopAfterOneEndThePass) {
    int asked = 0;
    PassHooks cancelling;
    cancelling.cancelRequested = [&] { return ++asked == 2; };
    const auto cancelled = runner.RunPass(
        0, 2, [](int) { return std::string("s A0 p"); }, cancelling);
    EXPECT_EQ(cancelled.cancelledBefore, 1);
    EXPECT_EQ(Wire(), kCheck + "S A0+ P");

    PassHooks stopping;
    int lines = 0;
    // True after the first line and false after the second, so the range 0 to 4 ends after two
    // lines. Such a stop is not reported as a cancel.
    stopping.afterLine = [&](int, const LineOutcome&) { return ++lines < 2; };
    const int pumpsBefore = pump.count;
    const auto stopped = runner.RunPass(
        0, 4, [](int) { return std::string("s A0 p"); }, stopping);
    EXPECT_FALSE(stopped.cancelledBefore);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(pump.count - pumpsBefore, 2); // the line that stops is still followed by a pump
}

TEST_F(OnBench, TheScanFindsEveryDeviceOfTheBench) {
    std::vector<std::string> found;
    ScanForDevices(*driver, [&](std::uint8_t adr) { found.push_back(DeviceLine(adr)); });
    EXPECT_EQ(found, (std::vector<std::string>{"Dev: 40", "Dev: 90", "Dev: A0", "Dev: AE"}));
    EXPECT_EQ(label.Caption(), "I2C ok.");
}

} // namespace
