// The choice itself, before anything is opened, and the line each choice gives on stderr.
#include "backend/BackendChoice.h"
#include "backend/BackendTexts.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kestrin::backend;
using kestrin::platform::PortState;

namespace {

// Checks how a request and a list of port states turn into a backend kind, a message and a bench
// file name, with no device touched. The two helpers build the port states: a free port has an
// empty reason, a busy one carries the text that later shows up in the message. Each case passes
// through ChooseBackend and then BackendLine, so the wording is tested together with the decision.
PortState Usable(const char* name, int number, std::uint16_t base) {
    return {{name, number, base}, true, {}};
}
// The reason starts with the port's own name, so a message that lists several busy ports tells
// them apart.
PortState InUse(const char* name, int number, std::uint16_t base) {
    return {{name, number, base}, false, std::string(name) + " is in use by another program (lp0)"};
}

struct ChoiceCase {
    const char* Name;
    BackendRequest Request;
    std::vector<PortState> Ports;
    BackendKind Kind;
    // The whole line is compared, so a change of wording in BackendLine has to be made in the
    // cases too.
    std::string Message;
    std::string BenchFile;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.Name;
}

class ChooseBackendTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseBackendTest, Decides) {
    const ChoiceCase& c = GetParam();
    const ChosenBackend d = ChooseBackend(c.Request, c.Ports);
    EXPECT_EQ(d.Kind, c.Kind);
    EXPECT_EQ(BackendLine(d), c.Message);
    EXPECT_EQ(d.BenchFile, c.BenchFile);
    // Port and Bench stay null at this stage, for hardware choices as well as simulated ones;
    // opening is a separate step.
    EXPECT_EQ(d.Port, nullptr) << "choosing opens nothing";
    EXPECT_EQ(d.Bench, nullptr);
}

const BackendRequest kAuto{BackendMode::Automatic, {}};
const BackendRequest kSim{BackendMode::Simulated, {}};
// The path shows up twice in the result: in BenchFile and, after --sim, in the message.
const BackendRequest kSimFile{BackendMode::Simulated, "lab/bench.ini"};
const BackendRequest kHw{BackendMode::Hardware, {}};

// A port's number gives its LPT name, 0 becoming LPT1, but only up to LPT4: number 4 is listed by
// address alone. Addresses are padded to four hex digits, so 0x3BC reads 0x03BC. "port" or "ports"
// follows the number of usable ports, so one busy and one free port still give the singular, with
// the busy one's reason after a semicolon. When no port is usable, an automatic request falls back
// to the bench, while --hw refuses and gives the reasons.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseBackendTest,
    ::testing::Values(
        ChoiceCase{"AutoNoPort",
                   kAuto,
                   {},
                   BackendKind::Bench,
                   "simulated bench: no parallel port found",
                   ""},
        ChoiceCase{"AutoOnePort",
                   kAuto,
                   {Usable("parport0", 0, 0x378)},
                   BackendKind::Hardware,
                   "real parallel port: LPT1 0x0378 (parport0)",
                   ""},
        ChoiceCase{"AutoPortInUse",
                   kAuto,
                   {InUse("parport0", 0, 0x378)},
                   BackendKind::Bench,
                   "simulated bench: parport0 is in use by another program (lp0)",
                   ""},
        ChoiceCase{"AutoFirstInUseSecondFree",
                   kAuto,
                   {InUse("parport0", 0, 0x378), Usable("parport1", 1, 0x278)},
                   BackendKind::Hardware,
                   "real parallel port: LPT2 0x0278 (parport1); parport0 is in use by another "
                   "program (lp0)",
                   ""},
        ChoiceCase{"AutoFivePorts",
                   kAuto,
                   {Usable("parport0", 0, 0x378), Usable("parport1", 1, 0x278),
                    Usable("parport2", 2, 0xD000), Usable("parport3", 3, 0xD010),
                    Usable("parport4", 4, 0xD020)},
                   BackendKind::Hardware,
                   "real parallel ports: LPT1 0x0378 (parport0), LPT2 0x0278 (parport1), LPT3 "
                   "0xD000 (parport2), LPT4 0xD010 (parport3), 0xD020 (parport4)",
                   ""},
        ChoiceCase{"SimIgnoresUsablePorts",
                   kSim,
                   {Usable("parport0", 0, 0x378)},
                   BackendKind::Bench,
                   "simulated bench: chosen with --sim",
                   ""},
        ChoiceCase{"SimWithBenchFile",
                   kSimFile,
                   {},
                   BackendKind::Bench,
                   "simulated bench: chosen with --sim lab/bench.ini",
                   "lab/bench.ini"},
        ChoiceCase{"HwNoPortRefuses",
                   kHw,
                   {},
                   BackendKind::Refused,
                   "--hw: no parallel port found (the kernel lists none; load the parport_pc "
                   "and ppdev modules)",
                   ""},
        ChoiceCase{"HwPortInUseRefusesByName",
                   kHw,
                   {InUse("parport0", 0, 0x378), InUse("parport1", 1, 0x278)},
                   BackendKind::Refused,
                   "--hw: no parallel port can be used: parport0 is in use by another program "
                   "(lp0); parport1 is in use by another program (lp0)",
                   ""},
        ChoiceCase{"HwUsablePort",
                   kHw,
                   {Usable("parport0", 0, 0x3BC)},
                   BackendKind::Hardware,
                   "real parallel port: LPT1 0x03BC (parport0)",
                   ""}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.Name; });

} // namespace
