/*
 * Checks port access by raw I/O: which addresses may be touched, how often the right is asked for
 * and what the user is told. An access first has to pass the consent check, then a request for the
 * right to that one register, and only then reaches the port. A refusal at either stage gives 0xFF
 * for reads and drops writes, with one message per RawPortIo. The fakes record requests, reads and
 * writes in a shared state, so the tests can prove that nothing was touched. The last test joins
 * this path with the listed ports.
 */
#include "ports/RawPortIo.h"
#include "ports/HardwarePortIo.h"

#include "HardwareFakes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace kestrin::platform;
using kestrin::test::FakeIoAccess;
using kestrin::test::FakeIoState;
using kestrin::test::FakeLines;
using kestrin::test::FakePins;

namespace {

class RawPortIoTest : public ::testing::Test {
  protected:
    // Consent and I/O state are shared with the fixture, so a test can change either after the
    // object is made. The sink captures the fixture, which must outlive the object.
    RawPortIo Make() {
        return RawPortIo(
            std::make_unique<FakeIoAccess>(io),
            [this](const std::string& m) { messages.push_back(m); }, consent);
    }
    std::shared_ptr<FakeIoState> io = std::make_shared<FakeIoState>();
    std::shared_ptr<RawPortConsent> consent = std::make_shared<RawPortConsent>();
    std::vector<std::string> messages;
};

TEST_F(RawPortIoTest, WithoutTheRightOneMessageFFReadsAndNoPortTouched) {
    io->RefuseWith = EPERM;
    auto raw = Make();
    // Three passes over three registers make 18 accesses. They must lead to three requests, one
    // per register, and one message in all.
    for (int pass = 0; pass < 3; ++pass) {
        for (std::uint16_t a : {0x0378, 0x0379, 0x037A}) {
            EXPECT_EQ(raw.Read(a), 0xFF);
            raw.Write(a, 0x00);
        }
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "no access to I/O port 0x0378: run as root or give the program "
                           "CAP_SYS_RAWIO");
    EXPECT_TRUE(io->Ins.empty());
    EXPECT_TRUE(io->Outs.empty());
    // Each port is asked for once, not on every access.
    EXPECT_EQ(io->Requests, (std::vector<std::uint16_t>{0x0378, 0x0379, 0x037A}));
}

TEST_F(RawPortIoTest, MessageNamesThePortInFourHexDigits) {
    struct Case {
        std::uint16_t Port;
        int Err;
        std::string Text;
    };
    const Case cases[] = {
        {0x02F8, EPERM,
         "no access to I/O port 0x02F8: run as root or give the program CAP_SYS_RAWIO"},
        {0xD010, EPERM,
         "no access to I/O port 0xD010: run as root or give the program CAP_SYS_RAWIO"},
        {0x0001, EPERM,
         "no access to I/O port 0x0001: run as root or give the program CAP_SYS_RAWIO"},
        {0x0378, ENOSYS, "no access to I/O port 0x0378: this system offers no raw port I/O"},
        {0x0378, EINVAL, "no access to I/O port 0x0378: " + std::string(std::strerror(EINVAL))},
    };
    for (const Case& c : cases) {
        messages.clear();
        io->RefuseWith = c.Err;
        // Without this yes, addresses such as 0xD010 would be stopped by the consent check, and
        // the message would be the one for a blocked address.
        consent->Answer(c.Port, true);
        // A new object for each case, because one object reports only its first problem.
        auto raw = Make();
        EXPECT_EQ(raw.Read(c.Port), 0xFF);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.Text);
        EXPECT_EQ(NoIoAccessMessage(c.Port, c.Err), c.Text);
    }
}

TEST_F(RawPortIoTest, GrantedPortsAreReadAndWritten) {
    // A yes to a base covers its other registers as well: the write to 0x02FA below passes without
    // an answer of its own.
    consent->Answer(0x02F8, true);
    auto raw = Make();
    io->InValue = 0x3C;
    EXPECT_EQ(raw.Read(0x02F8), 0x3C);
    raw.Write(0x02F8, 0xA5);
    raw.Write(0x02FA, 0x01);
    EXPECT_EQ(io->Ins, (std::vector<std::uint16_t>{0x02F8}));
    EXPECT_EQ(io->Outs, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{0x02F8, 0xA5},
                                                                             {0x02FA, 0x01}}));
    // The right is requested at the first access to a register; the write to 0x02F8 after the read
    // does not ask again.
    EXPECT_EQ(io->Requests, (std::vector<std::uint16_t>{0x02F8, 0x02FA}));
    EXPECT_TRUE(messages.empty());
}

// The guard behind the front ends: whatever chose the address (a stored port, the direct
// output), raw I/O neither asks for nor touches a register without consent, also as root.
TEST_F(RawPortIoTest, AnAddressWithoutConsentIsNeverTouchedUntilItIsAllowed) {
    auto raw = Make();
    io->InValue = 0x3C;
    // 0x037B is the register just after the classic range 0x0378 to 0x037A, so it needs consent
    // like the others.
    for (const std::uint16_t a : {0x0020, 0x0CF8, 0x02F8, 0x037B}) {
        EXPECT_EQ(raw.Read(a), 0xFF);
        raw.Write(a, 0xFF);
    }
    EXPECT_TRUE(io->Requests.empty());
    EXPECT_TRUE(io->Ins.empty());
    EXPECT_TRUE(io->Outs.empty());
    // Only the first blocked address is named; the three after it stay silent.
    EXPECT_EQ(messages, std::vector<std::string>{RawPortBlockedMessage(0x0020)});

    consent->Answer(0x02F8, false);
    raw.Write(0x02F8, 0x01);
    EXPECT_TRUE(io->Outs.empty()) << "a no keeps the address closed";
    // A yes opens an address that was blocked before, so an earlier block must not be remembered
    // as final.
    consent->Answer(0x0CF8, true);
    raw.Write(0x0CF8, 0x01);
    EXPECT_EQ(io->Outs, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{0x0CF8, 0x01}}));
}

TEST_F(RawPortIoTest, SinkThatComesBackStillGetsOneMessage) {
    io->RefuseWith = EPERM;
    RawPortIo* self = nullptr;
    int calls = 0;
    RawPortIo raw(
        std::make_unique<FakeIoAccess>(io),
        [&](const std::string&) {
            ++calls;
            // Reads another register than the one being reported, so remembering reported
            // addresses would not be enough: the mark must hold for the whole object and be set
            // before the sink runs.
            EXPECT_EQ(self->Read(0x0379), 0xFF);
        },
        nullptr);
    self = &raw;
    EXPECT_EQ(raw.Read(0x0378), 0xFF);
    EXPECT_EQ(calls, 1);
}

// With no sink the message is dropped, and the access still ends in the usual way.
TEST_F(RawPortIoTest, EmptySinkIsNoCrash) {
    io->RefuseWith = EPERM;
    RawPortIo raw(std::make_unique<FakeIoAccess>(io), nullptr, nullptr);
    EXPECT_EQ(raw.Read(0x0378), 0xFF);
    raw.Write(0x0378, 0);
}

TEST(HardwarePortIo, ListedAddressesGoToTheLinesAllOthersToRawIo) {
    auto pins = std::make_shared<FakePins>();
    auto io = std::make_shared<FakeIoState>();
    std::vector<OpenedPort> ports;
    ports.push_back({{"parport0", 0, 0x0378}, std::make_unique<FakeLines>(pins), {}});
    std::vector<std::string> messages;
    auto sink = [&](const std::string& m) { messages.push_back(m); };
    // Both halves get the same sink, so messages from either would land in one list. The list is
    // declared first and so outlives the object that refers to it.
    HardwarePortIo hw(ListedPortIo(std::move(ports), sink),
                      RawPortIo(std::make_unique<FakeIoAccess>(io), sink, nullptr));

    hw.Write(0x0378, 0x81);
    hw.Write(0x037A, 0xFF);
    pins->Status = 0x80;
    EXPECT_EQ(hw.Read(0x0379), 0x00);
    EXPECT_EQ(pins->Data, 0x81);
    EXPECT_TRUE(io->Requests.empty()) << "a listed port never needs raw I/O rights";

    // Set only now, as the right is requested at first access. The listed port is not affected.
    io->RefuseWith = EPERM;
    // 0x03BC is a classic base and 0x027A the control register of 0x0278. Both get as far as the
    // request although no consent object was given.
    EXPECT_EQ(hw.Read(0x03BC), 0xFF);
    hw.Write(0x027A, 0x00);
    EXPECT_EQ(io->Requests, (std::vector<std::uint16_t>{0x03BC, 0x027A}));
    EXPECT_EQ(messages, (std::vector<std::string>{"no access to I/O port 0x03BC: run as root or "
                                                  "give the program CAP_SYS_RAWIO"}));
    EXPECT_EQ(hw.GetLptBase(0), 0x0378);
    // The LPT table comes from the listed ports alone; an address used by raw I/O gets no slot.
    EXPECT_EQ(hw.GetLptBase(1), 0);
}

} // namespace
