/*
 * Checks what cli::CreateBackend hands back for each mode: a simulated bench, a hardware port or a
 * refusal. The fixture replaces the machine's port listing and port library with fakes, so the
 * results don't depend on the computer's own ports. A test first fills `dir` and `offered`, then
 * calls Create and inspects the returned back end.
 */
#include "cli/FrontEndBackend.h"

#include "sim/Bench.h"
#include "tests/platform/HardwareFakes.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace kestrin;
using platform::BackendKind;
using platform::BackendMode;

namespace {

/// The machine as the tests want it: a fake /proc and a fake libieee1284.
class FrontEndBackendTest : public ::testing::Test {
  protected:
    // The library receives `offered` as it stands when MakeLibrary runs, so add ports before
    // calling Create. Both lambdas capture the fixture, which must outlive their use.
    cli::FrontEndBackend Create(BackendMode mode, const std::string& benchFile = {}) {
        platform::MachineSources sources;
        sources.ParportDir = dir.Path();
        sources.MakeLibrary = [this]() -> std::unique_ptr<platform::ParportLibrary> {
            auto library = std::make_unique<test::FakeLibrary>();
            library->Ports = offered;
            return library;
        };
        return cli::CreateBackend(
            {mode, benchFile}, [this](const std::string& m) { messages.push_back(m); }, sources);
    }

    test::FakeParportDir dir;
    std::map<std::string, std::shared_ptr<test::FakePins>> offered;
    std::vector<std::string> messages;
};

// Bench points at the same object that Port holds; the cast makes both sides PortIo pointers
// before they are compared.
TEST_F(FrontEndBackendTest, NoPortGivesTheDefaultBenchAndSaysSo) {
    const auto backend = Create(BackendMode::Automatic);
    ASSERT_EQ(backend.Kind, BackendKind::Bench);
    ASSERT_NE(backend.Bench, nullptr);
    EXPECT_EQ(static_cast<platform::PortIo*>(backend.Bench), backend.Port.get());
    EXPECT_EQ(backend.Port->GetLptBase(0), 0x378);
    EXPECT_EQ(backend.Message, "simulated bench: no parallel port found");
}

// The file's 278 is read as hexadecimal. The listed port sits at 0x378, so a base of 0x278 can
// only have come from the file.
TEST_F(FrontEndBackendTest, SimWithABenchFileBuildsThatBench) {
    const auto file = dir.Path() / "other.ini";
    std::ofstream(file) << "[Bench]\nLPT1=278\n";
    dir.AddPort("parport0", 0x378);
    offered["parport0"] = std::make_shared<test::FakePins>();
    const auto backend = Create(BackendMode::Simulated, file.string());
    ASSERT_NE(backend.Bench, nullptr);
    EXPECT_EQ(backend.Port->GetLptBase(0), 0x278);
    EXPECT_FALSE(offered["parport0"]->Released) << "--sim must not claim the real port";
}

// `pins` shares the fake with `offered`, so a byte written through Port can be seen in Data.
TEST_F(FrontEndBackendTest, ListedPortGivesTheHardwareBackend) {
    dir.AddPort("parport0", 0x3BC);
    auto pins = offered["parport0"] = std::make_shared<test::FakePins>();
    const auto backend = Create(BackendMode::Automatic);
    ASSERT_EQ(backend.Kind, BackendKind::Hardware);
    EXPECT_EQ(backend.Bench, nullptr);
    ASSERT_NE(backend.Port, nullptr);
    EXPECT_EQ(backend.Port->GetLptBase(0), 0x3BC);
    backend.Port->Write(0x3BC, 0x5A);
    EXPECT_EQ(pins->Data, 0x5A);
}

// Unlike Automatic, Hardware doesn't fall back to a bench when no port is found.
TEST_F(FrontEndBackendTest, HwWithoutPortIsRefusedWithoutABench) {
    const auto backend = Create(BackendMode::Hardware);
    EXPECT_EQ(backend.Kind, BackendKind::Refused);
    EXPECT_EQ(backend.Port, nullptr);
    EXPECT_EQ(backend.Bench, nullptr);
    EXPECT_FALSE(backend.Message.empty());
}

} // namespace
