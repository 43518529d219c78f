// The whole look at the machine and the backend built from it, with a fake /proc, a fake
// libieee1284 and fake port rights.
#include "backend/OpenBackend.h"

#include "backend/BackendTexts.h"
#include "sim/Bench.h"
#include "tests/ports/HardwareFakes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

using namespace kestrin::backend;
using kestrin::test::FakeIoAccess;
using kestrin::test::FakeIoState;
using kestrin::test::FakeLibrary;
using kestrin::test::FakeParportDir;
using kestrin::test::FakePins;

namespace {

// Runs OpenBackend over a made-up machine and checks whether it settles on real ports, the
// simulated bench or a refusal, and the text that explains the choice. Entries in the fake port
// folder are what the kernel lists, and the offered map is what the library can open; cases come
// from making the two agree or differ. A test fills these first, calls Open, then reads the
// returned backend along with the messages, claims and library count that the fixture collects.
constexpr const char* kDefaultBench =
    "LPT1 0378, Philips Standard wiring, 24C02 at A0, 24C256 at AE, PCF8574 at 40, LM75 at 90";

class OpenBackendTest : public ::testing::Test {
  protected:
    // Builds the sources from the fixture's own state, so fill dir and offered before calling
    // this. The lambdas capture the fixture, which therefore has to outlive the call.
    ChosenBackend Open(BackendMode mode, const std::string& benchFile = {}) {
        MachineSources sources;
        sources.ParportDir = dir.Path();
        sources.MakeLibrary = [this]() -> std::unique_ptr<kestrin::platform::ParportLibrary> {
            // Counting the factory calls lets a test show that the library was never even made,
            // which is stronger than finding no claim.
            ++librariesMade;
            auto library = std::make_unique<FakeLibrary>();
            library->Ports = offered;
            // The log belongs to the fixture, so it can still be read whatever has become of the
            // library.
            library->ClaimLog = &asked;
            return library;
        };
        // Each access object shares the one io state, so a test can change the rights after Open,
        // as the EPERM case does.
        sources.MakeIoAccess = [this]() -> std::unique_ptr<kestrin::platform::IoPortAccess> {
            return std::make_unique<FakeIoAccess>(io);
        };
        return OpenBackend(
            {mode, benchFile}, [this](const std::string& m) { messages.push_back(m); }, sources);
    }

    FakeParportDir dir;
    // Keyed by the name the library offers, either a kernel name such as parport0 or a bare
    // address such as 0x378. The pins are shared, so a test can inspect them while the backend
    // drives them and after it is gone.
    std::map<std::string, std::shared_ptr<FakePins>> offered;
    std::shared_ptr<FakeIoState> io = std::make_shared<FakeIoState>();
    std::vector<std::string> messages;
    std::vector<std::string> asked;
    int librariesMade = 0;
};

TEST_F(OpenBackendTest, NoKernelPortMeansTheDefaultBenchAndLibraryGuessesAreNeverAsked) {
    // What libieee1284 reports on a machine without a port: three guesses, no kernel entry.
    for (const char* guess : {"0x378", "0x278", "0x3bc"})
        offered[guess] = std::make_shared<FakePins>();
    // The folder is not empty, but an entry that is no port must not count as one.
    dir.AddEntry("default");
    const auto backend = Open(BackendMode::Automatic);
    ASSERT_EQ(backend.Kind, BackendKind::Bench);
    EXPECT_EQ(backend.Reason, "no parallel port found");
    ASSERT_NE(backend.Bench, nullptr);
    // Both pointers must lead to one object, so that what is seen through Bench is what Port
    // drives. The cast compares them as the same base type.
    EXPECT_EQ(static_cast<kestrin::platform::PortIo*>(backend.Bench), backend.Port.get());
    EXPECT_EQ(backend.Port->GetLptBase(0), 0x378);
    EXPECT_EQ(BackendLine(backend),
              std::string("simulated bench: no parallel port found (bench: ") + kDefaultBench +
                  ")");
    EXPECT_EQ(librariesMade, 0);
}

// Ports are matched by name: the library's 0x378 has the same address as parport0 but does not
// stand in for it.
TEST_F(OpenBackendTest, ListedPortThatTheLibraryOnlyGuessesIsNoUsablePort) {
    offered["0x378"] = std::make_shared<FakePins>();
    dir.AddPort("parport0", 0x378);
    const auto backend = Open(BackendMode::Automatic);
    EXPECT_EQ(backend.Kind, BackendKind::Bench);
    EXPECT_EQ(backend.Reason, "parport0 cannot be opened: not offered");
    EXPECT_NE(backend.Bench, nullptr);
}

TEST_F(OpenBackendTest, SimTouchesNoPortAndBuildsTheBenchFileItNames) {
    const auto file = dir.Path() / "other.ini";
    // 278 is read as hexadecimal and differs from both the default bench and the listed port at
    // 0x378, so the base checked below can only come from this file.
    std::ofstream(file) << "[Bench]\nLPT1=278\n";
    dir.AddPort("parport0", 0x378);
    offered["parport0"] = std::make_shared<FakePins>();
    const auto backend = Open(BackendMode::Simulated, file.string());
    ASSERT_EQ(backend.Kind, BackendKind::Bench);
    ASSERT_NE(backend.Bench, nullptr);
    EXPECT_EQ(backend.RawPorts, nullptr) << "the bench needs no consent for any address";
    EXPECT_EQ(backend.Port->GetLptBase(0), 0x278);
    EXPECT_EQ(backend.BenchFile, file.string());
    EXPECT_EQ(backend.Reason, "chosen with --sim " + file.string());
    EXPECT_EQ(librariesMade, 0);
    EXPECT_FALSE(offered["parport0"]->Released) << "--sim must not claim the real port";
}

TEST_F(OpenBackendTest, ListedPortIsClaimedAndDrivesTheHardwareBackend) {
    dir.AddPort("parport0", 0x378);
    dir.AddPort("parport1", 0x278);
    // The local pointer and the map entry share the same pins, which keeps them alive for the
    // checks after the port is destroyed.
    auto pins0 = offered["parport0"] = std::make_shared<FakePins>();
    auto pins1 = offered["parport1"] = std::make_shared<FakePins>();
    auto backend = Open(BackendMode::Automatic);
    ASSERT_EQ(backend.Kind, BackendKind::Hardware);
    ASSERT_NE(backend.Port, nullptr);
    EXPECT_EQ(backend.Bench, nullptr);
    EXPECT_EQ(BackendLine(backend),
              "real parallel ports: LPT1 0x0378 (parport0), LPT2 0x0278 (parport1)");
    EXPECT_EQ(StatusBarLine(backend), BackendLine(backend));
    EXPECT_FALSE(AfterBusWork(backend)) << "real ports have nothing to write back";
    EXPECT_EQ(backend.Port->GetLptBase(0), 0x378);
    EXPECT_EQ(backend.Port->GetLptBase(1), 0x278);
    EXPECT_EQ(backend.Port->GetLptBase(2), 0);
    // A write is routed by its address: 0x278 is the base of parport1, so the pins of parport0
    // must stay at 0.
    backend.Port->Write(0x278, 0x42);
    EXPECT_EQ(pins1->Data, 0x42);
    EXPECT_EQ(pins0->Data, 0x00);

    // A typed address of no listed port goes to raw I/O, refused here.
    io->RefuseWith = EPERM;
    // A refused read gives FF, like a bus with nothing on it, and the reason goes out through the
    // message callback.
    EXPECT_EQ(backend.Port->Read(0x3BC), 0xFF);
    EXPECT_EQ(messages, (std::vector<std::string>{"no access to I/O port 0x03BC: run as root or "
                                                  "give the program CAP_SYS_RAWIO"}));
    // Anything else is asked about first; the listed ports are not.
    ASSERT_NE(backend.RawPorts, nullptr);
    EXPECT_FALSE(backend.RawPorts->NeedsQuestion(0x278));
    // 0x3BC needs no question although no listed port has it, whereas 0x2F8 does.
    EXPECT_FALSE(backend.RawPorts->NeedsQuestion(0x3BC));
    EXPECT_TRUE(backend.RawPorts->NeedsQuestion(0x2F8));

    // Destroying the port has to give back every claimed port, or other programs would stay locked
    // out.
    backend.Port.reset();
    EXPECT_TRUE(pins0->Released);
    EXPECT_TRUE(pins1->Released);
}

TEST_F(OpenBackendTest, PortHeldByAnotherDeviceIsNotClaimedAndIsNamed) {
    dir.AddPort("parport0", 0x378, "lp0");
    dir.AddPort("parport1", 0x278);
    offered["parport0"] = std::make_shared<FakePins>();
    offered["parport1"] = std::make_shared<FakePins>();
    auto backend = Open(BackendMode::Automatic);
    EXPECT_EQ(asked, (std::vector<std::string>{"parport1"})) << "claiming would block";
    ASSERT_EQ(backend.Kind, BackendKind::Hardware);
    // The usable port keeps the name LPT2 although it is the only one, because the numbering
    // follows the kernel's list and not the claims.
    EXPECT_EQ(BackendLine(backend), "real parallel port: LPT2 0x0278 (parport1); parport0 is "
                                    "in use by another program (lp0)");
    // LPT1 is still the kernel's first port; using it says why it gives nothing.
    EXPECT_EQ(backend.Port->GetLptBase(0), 0x378);
    // 0x379 is base 0x378 plus 1, so it belongs to the held port. The message must name the holder
    // and not complain about raw I/O rights.
    EXPECT_EQ(backend.Port->Read(0x379), 0xFF);
    EXPECT_EQ(messages, (std::vector<std::string>{"parport0 is in use by another program (lp0)"}));
}

TEST_F(OpenBackendTest, HwWithOnlyAHeldPortIsRefusedWithoutABench) {
    dir.AddPort("parport0", 0x378, "ppdev0");
    offered["parport0"] = std::make_shared<FakePins>();
    // Asking for hardware rules out the fallback to the bench. A refusal carries no Port at all,
    // so callers must look at Kind before using it.
    const auto backend = Open(BackendMode::Hardware);
    EXPECT_EQ(backend.Kind, BackendKind::Refused);
    EXPECT_EQ(backend.Port, nullptr);
    EXPECT_EQ(backend.Bench, nullptr);
    EXPECT_EQ(BackendLine(backend),
              "--hw: no parallel port can be used: parport0 is in use by another program (ppdev0)");
}

TEST_F(OpenBackendTest, HwWithoutAnyPortIsRefusedWithoutABench) {
    // Nothing is set up, so the folder lists no port; the text then advises loading modules where
    // the held case names the holder.
    const auto backend = Open(BackendMode::Hardware);
    EXPECT_EQ(backend.Kind, BackendKind::Refused);
    EXPECT_EQ(backend.Port, nullptr);
    EXPECT_EQ(backend.Bench, nullptr);
    EXPECT_EQ(StatusBarLine(backend), "--hw: no parallel port found (the kernel lists none; load "
                                      "the parport_pc and ppdev modules)");
}

} // namespace
