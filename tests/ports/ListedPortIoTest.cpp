/*
 * Checks how register addresses are routed to the lines of listed parallel ports. The fixture
 * builds a ListedPortIo from opened ports, which carry either fake lines or a null pointer with
 * the text of the problem. Reads and writes then pass through the polarity conversion to the fake
 * pins, which the test shares and can set or inspect afterwards. Offsets 0, 1 and 2 from a base
 * are data, status and control. A read that cannot be served gives 0xFF, and problems arrive
 * through the message sink.
 */
#include "ports/ListedPortIo.h"

#include "HardwareFakes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kestrin::platform;
using kestrin::test::FakeLines;
using kestrin::test::FakePins;

namespace {

// GoogleTest builds a new fixture for each test, so pins and messages start out fresh.
class ListedPortIoTest : public ::testing::Test {
  protected:
    OpenedPort Claimed(const std::string& name, std::uint16_t base,
                       const std::shared_ptr<FakePins>& pins) {
        // The port number is taken from the last character alone, so the helper suits names with
        // one digit: "parport1" gives 1.
        return {{name, static_cast<int>(name.back() - '0'), base},
                std::make_unique<FakeLines>(pins),
                {}};
    }
    OpenedPort Unclaimed(const std::string& name, std::uint16_t base, const std::string& problem) {
        return {{name, static_cast<int>(name.back() - '0'), base}, nullptr, problem};
    }
    // The ports own their lines through unique_ptr and cannot be copied, which is why the tests
    // fill a vector and move it in. The sink captures the fixture, so the result must not outlive
    // it.
    ListedPortIo Make(std::vector<OpenedPort> ports) {
        return ListedPortIo(std::move(ports),
                            [this](const std::string& m) { messages.push_back(m); });
    }

    std::shared_ptr<FakePins> pins0 = std::make_shared<FakePins>();
    std::vector<std::string> messages;
};

TEST_F(ListedPortIoTest, DataRegisterWritesAndReadsTheLatchUnchanged) {
    std::vector<OpenedPort> ports;
    ports.push_back(Claimed("parport0", 0x378, pins0));
    auto io = Make(std::move(ports));
    // The counter is wider than a byte so that the loop can end at 256.
    for (unsigned v = 0; v < 256; ++v) {
        io.Write(0x378, static_cast<std::uint8_t>(v));
        ASSERT_EQ(pins0->Data, v);
        ASSERT_EQ(io.Read(0x378), v);
    }
}

TEST_F(ListedPortIoTest, StatusReadsInPcPolarityAndWritesAreDropped) {
    std::vector<OpenedPort> ports;
    ports.push_back(Claimed("parport0", 0x378, pins0));
    auto io = Make(std::move(ports));
    // Only BUSY, bit 7, is flipped: pins 0x88 read as 0x08, and pins 0x00 read as 0x80.
    pins0->Status = 0x80 | 0x08; // BUSY and nFAULT pins high
    EXPECT_EQ(io.Read(0x379), 0x08);
    pins0->Status = 0x00;
    EXPECT_EQ(io.Read(0x379), 0x80);
    io.Write(0x379, 0x55);
    EXPECT_EQ(pins0->DataWrites + pins0->ControlWrites, 0);
    EXPECT_EQ(pins0->Status, 0x00);
}

TEST_F(ListedPortIoTest, ControlConvertsBothWays) {
    std::vector<OpenedPort> ports;
    ports.push_back(Claimed("parport0", 0x378, pins0));
    auto io = Make(std::move(ports));
    // The low four bits are flipped with 0x0B: 0x0F becomes 0x04 on the pins. Reading flips them
    // back and sets the upper four bits, giving 0xFF again.
    io.Write(0x37A, 0xFF);
    EXPECT_EQ(pins0->Control, 0x04); // only nINIT high on the pins; no direction bit sent
    EXPECT_EQ(io.Read(0x37A), 0xFF);
    io.Write(0x37A, 0xF7); // the Philips SCL line (bit 3) pulled
    EXPECT_EQ(pins0->Control, 0x0C);
    EXPECT_EQ(io.Read(0x37A), 0xF7);
    // Changing the pins behind the driver shows that a read takes their present state and not the
    // last value written: 0x00 gives 0x0B, with the upper bits 0xFB.
    pins0->Control = 0x00;
    EXPECT_EQ(io.Read(0x37A), 0xFB);
}

TEST_F(ListedPortIoTest, FailedReadsGiveFF) {
    std::vector<OpenedPort> ports;
    ports.push_back(Claimed("parport0", 0x378, pins0));
    auto io = Make(std::move(ports));
    // The 0xFF for a failed read is not put through the conversion; for status that would have
    // made it 0x7F.
    pins0->ReadsFail = true;
    EXPECT_EQ(io.Read(0x378), 0xFF);
    EXPECT_EQ(io.Read(0x379), 0xFF);
    EXPECT_EQ(io.Read(0x37A), 0xFF);
}

TEST_F(ListedPortIoTest, UnclaimedPortReadsFFAndReportsOnceWhileOthersWork) {
    auto pins1 = std::make_shared<FakePins>();
    std::vector<OpenedPort> ports;
    ports.push_back(Unclaimed("parport0", 0x378, "parport0 is in use by another program (lp0)"));
    ports.push_back(Claimed("parport1", 0x278, pins1));
    auto io = Make(std::move(ports));
    // Six accesses over three registers must lead to a single message, as the report is kept per
    // port and not per address.
    for (std::uint16_t a : {0x378, 0x379, 0x37A}) {
        EXPECT_EQ(io.Read(a), 0xFF);
        io.Write(a, 0x00);
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "parport0 is in use by another program (lp0)");
    io.Write(0x278, 0x12);
    EXPECT_EQ(io.Read(0x278), 0x12);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ListedPortIoTest, SinkThatComesBackStillGetsOneMessage) {
    std::vector<OpenedPort> ports;
    ports.push_back(Unclaimed("parport0", 0x378, "parport0 cannot be claimed"));
    // The sink needs the object that it is itself passed to, so it goes through a pointer that is
    // set once the object exists.
    ListedPortIo* self = nullptr;
    int calls = 0;
    ListedPortIo io(std::move(ports), [&](const std::string&) {
        ++calls;
        // A message box pumps messages; a charge-pump tick reads the port again in there.
        EXPECT_EQ(self->Read(0x378), 0xFF);
    });
    // The port has to count as reported before the sink is called; otherwise the read inside the
    // sink would report again and recurse without end.
    self = &io;
    EXPECT_EQ(io.Read(0x378), 0xFF);
    EXPECT_EQ(calls, 1);
}

TEST_F(ListedPortIoTest, UnlistedAddressesTouchNoPort) {
    std::vector<OpenedPort> ports;
    ports.push_back(Claimed("parport0", 0x378, pins0));
    auto io = Make(std::move(ports));
    // 0x37B lies just past the control register and 0x377 just below the base, so these test both
    // edges of the three-register range.
    EXPECT_FALSE(io.Routes(0x37B));
    EXPECT_TRUE(io.Routes(0x37A));
    EXPECT_EQ(io.Read(0x37B), 0xFF);
    io.Write(0x377, 0x00);
    EXPECT_EQ(pins0->Reads + pins0->DataWrites + pins0->ControlWrites, 0);
    EXPECT_TRUE(messages.empty());
}

// An unclaimed port keeps its slot, so the ports after it do not move up to another LPT number.
// Slots outside 0 to 3 give 0.
TEST_F(ListedPortIoTest, LptTableFollowsTheListIncludingUnclaimedPorts) {
    std::vector<OpenedPort> ports;
    ports.push_back(Claimed("parport0", 0x378, pins0));
    ports.push_back(Unclaimed("parport1", 0x278, "busy"));
    // Bases are 16 apart: i = 2 gives 0xD020, 3 gives 0xD030 and 4 gives 0xD040.
    for (int i = 2; i < 5; ++i)
        ports.push_back(Claimed("parport" + std::to_string(i),
                                static_cast<std::uint16_t>(0xD000 + 16 * i),
                                std::make_shared<FakePins>()));
    auto io = Make(std::move(ports));
    EXPECT_EQ(io.GetLptBase(0), 0x378);
    EXPECT_EQ(io.GetLptBase(1), 0x278);
    EXPECT_EQ(io.GetLptBase(2), 0xD020);
    EXPECT_EQ(io.GetLptBase(3), 0xD030);
    EXPECT_EQ(io.GetLptBase(4), 0);
    EXPECT_EQ(io.GetLptBase(-1), 0);
    // The fifth port is in no LPT slot but still answers at its address.
    io.Write(0xD040, 0x33);
    EXPECT_EQ(io.Read(0xD040), 0x33);
}

} // namespace
