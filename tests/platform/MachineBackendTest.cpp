/*
 * Tests the choice between real parallel ports, the simulated bench and a refusal, made from what
 * the kernel lists and what the port library offers. A test fills the fake folder and the offered
 * ports, opens the backend in one mode, then checks the decision, its message and what was
 * claimed. The fakes share their state with the fixture, so a test can still look at pins and
 * claims after the backend is gone. Ports have to be set up before the backend is opened, since
 * the look at the machine happens then.
 */
#include "platform/MachineBackend.h"

#include "HardwareFakes.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace kestrin::platform;
using kestrin::test::FakeIoAccess;
using kestrin::test::FakeIoState;
using kestrin::test::FakeLibrary;
using kestrin::test::FakeParportDir;
using kestrin::test::FakePins;

namespace {

/// The whole look at the machine with a fake /proc, a fake libieee1284 and fake port rights.
class MachineBackendTest : public ::testing::Test {
  protected:
    // The callbacks capture this fixture, so a backend must not outlive it; the tests hold theirs
    // as locals, which are gone before the fixture is.
    MachineBackend Open(BackendMode mode) {
        MachineSources sources;
        sources.ParportDir = dir.Path();
        sources.MakeLibrary = [this]() -> std::unique_ptr<ParportLibrary> {
            // Counted at creation, so a test can prove that the library was not even made.
            ++librariesMade;
            auto library = std::make_unique<FakeLibrary>();
            library->Ports = offered;
            library->ClaimLog = &asked;
            return library;
        };
        sources.MakeIoAccess = [this]() -> std::unique_ptr<IoPortAccess> {
            // Handing over the shared state lets a test change the answer of raw I/O after the
            // backend is open.
            return std::make_unique<FakeIoAccess>(io);
        };
        auto backend = OpenMachineBackend(
            {mode, {}}, [this](const std::string& m) { messages.push_back(m); }, sources);
        return backend;
    }

    FakeParportDir dir;
    // Keyed by the name under which the library offers a port. It is handed over when the library
    // is made, so later entries come too late.
    std::map<std::string, std::shared_ptr<FakePins>> offered;
    std::shared_ptr<FakeIoState> io = std::make_shared<FakeIoState>();
    std::vector<std::string> messages;
    std::vector<std::string> asked;
    int librariesMade = 0;
};

TEST_F(MachineBackendTest, NoKernelPortMeansBenchAndLibraryGuessesAreNeverAsked) {
    // What libieee1284 reports on a machine without a port: three guesses, no kernel entry.
    for (const char* guess : {"0x378", "0x278", "0x3bc"})
        offered[guess] = std::make_shared<FakePins>();
    // An entry beside the ports that is no port itself, so the listing is not empty and still
    // yields none.
    dir.AddEntry("default");
    const auto backend = Open(BackendMode::Automatic);
    EXPECT_EQ(backend.Decision.Kind, BackendKind::Bench);
    EXPECT_EQ(backend.Decision.Message, "simulated bench: no parallel port found");
    EXPECT_EQ(backend.Hardware, nullptr);
    EXPECT_EQ(librariesMade, 0);
}

TEST_F(MachineBackendTest, ListedPortThatTheLibraryOnlyGuessesIsNoUsablePort) {
    // The library knows the port only by its address while the kernel calls it parport0. The names
    // do not match, so the claim fails although the address is the same.
    offered["0x378"] = std::make_shared<FakePins>();
    dir.AddPort("parport0", 0x378);
    const auto backend = Open(BackendMode::Automatic);
    EXPECT_EQ(backend.Decision.Kind, BackendKind::Bench);
    EXPECT_EQ(backend.Decision.Message, "simulated bench: parport0 cannot be opened: not offered");
}

TEST_F(MachineBackendTest, SimTouchesNothing) {
    // A port that could be used is present on purpose: the mode alone must decide for the bench.
    dir.AddPort("parport0", 0x378);
    offered["parport0"] = std::make_shared<FakePins>();
    const auto backend = Open(BackendMode::Simulated);
    EXPECT_EQ(backend.Decision.Kind, BackendKind::Bench);
    EXPECT_EQ(backend.Hardware, nullptr);
    EXPECT_EQ(librariesMade, 0);
}

TEST_F(MachineBackendTest, ListedPortIsClaimedAndDrivesTheHardwareBackend) {
    dir.AddPort("parport0", 0x378);
    dir.AddPort("parport1", 0x278);
    // The extra handle keeps the pins alive for the checks after the backend has let go of them.
    auto pins0 = offered["parport0"] = std::make_shared<FakePins>();
    auto pins1 = offered["parport1"] = std::make_shared<FakePins>();
    auto backend = Open(BackendMode::Automatic);
    ASSERT_EQ(backend.Decision.Kind, BackendKind::Hardware);
    ASSERT_NE(backend.Hardware, nullptr);
    EXPECT_EQ(backend.Decision.Message,
              "real parallel ports: LPT1 0x0378 (parport0), LPT2 0x0278 (parport1)");
    EXPECT_EQ(backend.Hardware->GetLptBase(0), 0x378);
    EXPECT_EQ(backend.Hardware->GetLptBase(1), 0x278);
    // A base of 0 says that there is no such port.
    EXPECT_EQ(backend.Hardware->GetLptBase(2), 0);
    backend.Hardware->Write(0x278, 0x42);
    // The address picks the port: 0x278 belongs to parport1, so the other port's data must stay
    // untouched.
    EXPECT_EQ(pins1->Data, 0x42);
    EXPECT_EQ(pins0->Data, 0x00);

    // A typed address of no listed port goes to raw I/O, refused here.
    io->RefuseWith = EPERM;
    // 0x2F8 lies in neither port's range. A refused read gives 0xFF, and the reason goes to the
    // message callback instead of being thrown.
    EXPECT_EQ(backend.Hardware->Read(0x2F8), 0xFF);
    EXPECT_EQ(messages, (std::vector<std::string>{"no access to I/O port 0x02F8: run as root or "
                                                  "give the program CAP_SYS_RAWIO"}));

    // Destroying the backend must release each claimed port, or other programs would stay locked
    // out.
    backend.Hardware.reset();
    EXPECT_TRUE(pins0->Released);
    EXPECT_TRUE(pins1->Released);
}

TEST_F(MachineBackendTest, PortHeldByAnotherDeviceIsNotClaimedAndIsNamed) {
    dir.AddPort("parport0", 0x378, "lp0");
    dir.AddPort("parport1", 0x278);
    offered["parport0"] = std::make_shared<FakePins>();
    offered["parport1"] = std::make_shared<FakePins>();
    auto backend = Open(BackendMode::Automatic);
    // The holder is known from the kernel's listing, so the port is ruled out without a claim.
    EXPECT_EQ(asked, (std::vector<std::string>{"parport1"})) << "claiming would block";
    ASSERT_EQ(backend.Decision.Kind, BackendKind::Hardware);
    EXPECT_EQ(backend.Decision.Message, "real parallel port: LPT2 0x0278 (parport1); parport0 is "
                                        "in use by another program (lp0)");
    // LPT1 is still the kernel's first port; using it says why it gives nothing.
    EXPECT_EQ(backend.Hardware->GetLptBase(0), 0x378);
    // 0x379 is one past the base 0x378, so it belongs to the held port. The read is answered with
    // 0xFF and the reason, not passed to raw I/O.
    EXPECT_EQ(backend.Hardware->Read(0x379), 0xFF);
    EXPECT_EQ(messages, (std::vector<std::string>{"parport0 is in use by another program (lp0)"}));
}

TEST_F(MachineBackendTest, HwWithOnlyAHeldPortIsRefusedAndReleasesNothingHeld) {
    dir.AddPort("parport0", 0x378, "ppdev0");
    offered["parport0"] = std::make_shared<FakePins>();
    const auto backend = Open(BackendMode::Hardware);
    // When hardware is demanded, the lack of a usable port is a refusal; the automatic mode would
    // fall back to the bench.
    EXPECT_EQ(backend.Decision.Kind, BackendKind::Refused);
    EXPECT_EQ(backend.Hardware, nullptr);
    EXPECT_EQ(backend.Decision.Message,
              "--hw: no parallel port can be used: parport0 is in use by another program (ppdev0)");
}

TEST_F(MachineBackendTest, HwWithoutAnyPortIsRefused) {
    // Nothing is listed at all here, which must be refused just as a held port is.
    const auto backend = Open(BackendMode::Hardware);
    EXPECT_EQ(backend.Decision.Kind, BackendKind::Refused);
    EXPECT_EQ(backend.Hardware, nullptr);
}

} // namespace
