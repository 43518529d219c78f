// Every SMBus transaction as I2C messages, decoded from an I2C_SMBUS request as a program
// makes it: the messages on the bus, the answer handed back, and the PEC added and checked.
#include "FakeClient.h"
#include "i2cdev/DeviceRequests.h"
#include "i2cdev/SmbusEmulation.h"
#include "support/MessageDirections.h"

#include <gtest/gtest.h>

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <cerrno>
#include <string_view>

using kestrin::bus::I2cMessage;
using kestrin::i2cdev::DeviceRequests;
using kestrin::i2cdev::OpenFile;
using kestrin::i2cdev::PacketErrorCode;
using kestrin::i2cdev::Reply;
using kestrin::testing::FakeArgument;
using kestrin::testing::FakeBus;
using kestrin::testing::FakeMemory;
using kestrin::testing::R;
using kestrin::testing::W;

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(PacketErrorCode, IsCrc8WithThePolynomial07) {
    // The published check value of CRC-8/SMBUS over the text "123456789".
    constexpr std::string_view text = "123456789";
    const Bytes bytes(text.begin(), text.end());
    EXPECT_EQ(PacketErrorCode(0, bytes), 0xF4);
    // Continued from an earlier part, it is the CRC of the whole.
    const std::uint8_t first = PacketErrorCode(0, std::span(bytes).first(4));
    // The first argument is the CRC so far: feeding "1234" and then "56789" gives the same 0xF4 as
    // one pass. A caller can therefore cover several messages in turn without joining them into
    // one buffer.
    EXPECT_EQ(PacketErrorCode(first, std::span(bytes).subspan(4)), 0xF4);
}

// Each test gets its own memory, bus and open file. Run() lays a request out in the memory and
// sends it through `requests`; what reached the bus is then in `bus.sent`, and what the program
// would see is in Data() or Answer(). `bus` is declared before `requests` because `requests` is
// constructed from it.
class Smbus : public ::testing::Test {
  protected:
    // Builds the chain a program hands to the ioctl: the argument holds the address of the
    // request, and the request holds the address of the data union. Both hops go through
    // FakeBlock::Follow, which gives null for an address that is not in the memory.
    Reply Run(std::uint8_t readWrite, std::uint8_t command, std::uint32_t size,
              const i2c_smbus_data& data = {}, bool withData = true) {
        // The union is stored even when `withData` is false; only the request's pointer is null
        // then. Every call moves `dataAddress` on, so Data() and Answer() show the union of the
        // latest Run() only.
        dataAddress = memory.AddValue(data);
        // The cast puts a made-up address into a real pointer field. It must never be
        // dereferenced: Follow() copies it out as a 64-bit number and looks it up, which needs
        // pointers of eight bytes.
        i2c_smbus_ioctl_data request{readWrite, command, size,
                                     withData ? reinterpret_cast<i2c_smbus_data*>(dataAddress)
                                              : nullptr};
        FakeArgument argument(memory, memory.AddValue(request));
        return requests.Ioctl(file, I2C_SMBUS, *argument);
    }
    i2c_smbus_data Data() { return memory.ValueAt<i2c_smbus_data>(dataAddress); }
    // `block` begins at the union's first byte, where `byte` and `word` begin too, so an answer of
    // any kind can be compared as leading bytes of the block.
    Bytes Answer() {
        const i2c_smbus_data d = Data();
        return Bytes(d.block, d.block + sizeof d.block);
    }

    FakeMemory memory;
    FakeBus bus;
    DeviceRequests requests{bus};
    // 0x50 is the device address the expected messages carry. In the PEC sums it appears as the
    // byte on the wire: 0x50 shifted left is 0xA0 for a write, and 0xA1 with the read bit set.
    OpenFile file{0x50, false};
    std::uint64_t dataAddress = 0;
};

// The word is stored in the host's byte order. The table's expected bytes {0x34, 0x12} for 0x1234
// hold on a little-endian host.
i2c_smbus_data Word(std::uint16_t word) {
    i2c_smbus_data d{};
    d.word = word;
    return d;
}
i2c_smbus_data Byte(std::uint8_t byte) {
    i2c_smbus_data d{};
    d.byte = byte;
    return d;
}
// The first byte is the block's count, given by the caller and not checked against the rest, so
// Block({33}) claims 33 bytes without supplying them. `bytes` must fit in the union's block array.
i2c_smbus_data Block(const Bytes& bytes) {
    i2c_smbus_data d{};
    std::copy(bytes.begin(), bytes.end(), d.block);
    return d;
}

// One valid transaction: `data` is the union before the call and `messages` is what the bus must
// be asked for. Zeros in a read message stand for room to fill, so {0, 0} is a read of two bytes.
struct KindCase {
    const char* name;
    std::uint8_t readWrite;
    std::uint32_t size;
    i2c_smbus_data data;
    std::vector<I2cMessage> messages;
    Bytes answer; ///< the union's first bytes afterwards
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class Kinds : public Smbus, public ::testing::WithParamInterface<KindCase> {};

TEST_P(Kinds, AreTheMessagesOfTheKernelsEmulationAndHandTheAnswerBack) {
    const KindCase& c = GetParam();
    EXPECT_EQ(Run(c.readWrite, 0x10, c.size, c.data), (Reply{0, 0}));
    // A write followed by a read must be a single Transfer() with two messages, not two transfers.
    // The assertion also guards the index on the next line.
    ASSERT_EQ(bus.sent.size(), 1u);
    // FakeBus copies the messages before it fills in the answer, so read buffers compare as they
    // were requested, still zero.
    EXPECT_EQ(bus.sent[0], c.messages);
    const Bytes block = Answer();
    // Only as many bytes as the case lists are compared; the rest of the union is left unchecked.
    EXPECT_EQ(Bytes(block.begin(), block.begin() + c.answer.size()), c.answer);
}

constexpr std::uint8_t RD = I2C_SMBUS_READ;
constexpr std::uint8_t WR = I2C_SMBUS_WRITE;

// Answers come from the bus's default script, 0xA0 plus the index. For BlockRead the one-byte
// buffer grows by three to {0xA0, 0xA1, 0xA2, 0xA3}, then its first byte becomes the count 3.
// I2cBlockRead keeps the requested count 4 in front and puts the device's bytes after it, while
// the old kind ignores that 4 and reads 32.
INSTANTIATE_TEST_SUITE_P(
    Smbus, Kinds,
    ::testing::Values(KindCase{"QuickWrite", WR, I2C_SMBUS_QUICK, {}, {{W, 0x50, {}}}, {0}},
                      // The device lets go of SDA after one unacknowledged byte; nothing goes back.
                      KindCase{"QuickRead", RD, I2C_SMBUS_QUICK, {}, {{R, 0x50, {0}}}, {0}},
                      KindCase{"ReceiveByte", RD, I2C_SMBUS_BYTE, {}, {{R, 0x50, {0}}}, {0xA0}},
                      KindCase{"SendByte", WR, I2C_SMBUS_BYTE, {}, {{W, 0x50, {0x10}}}, {0}},
                      KindCase{"ReadByteData",
                               RD,
                               I2C_SMBUS_BYTE_DATA,
                               {},
                               {{W, 0x50, {0x10}}, {R, 0x50, {0}}},
                               {0xA0}},
                      KindCase{"WriteByteData",
                               WR,
                               I2C_SMBUS_BYTE_DATA,
                               Byte(0x5A),
                               {{W, 0x50, {0x10, 0x5A}}},
                               {0x5A}},
                      KindCase{"ReadWordData",
                               RD,
                               I2C_SMBUS_WORD_DATA,
                               {},
                               {{W, 0x50, {0x10}}, {R, 0x50, {0, 0}}},
                               {0xA0, 0xA1}},
                      KindCase{"WriteWordDataLowByteFirst",
                               WR,
                               I2C_SMBUS_WORD_DATA,
                               Word(0x1234),
                               {{W, 0x50, {0x10, 0x34, 0x12}}},
                               {0x34, 0x12}},
                      KindCase{"ProcessCall",
                               WR,
                               I2C_SMBUS_PROC_CALL,
                               Word(0x1234),
                               {{W, 0x50, {0x10, 0x34, 0x12}}, {R, 0x50, {0, 0}}},
                               {0xA0, 0xA1}},
                      KindCase{"BlockWrite",
                               WR,
                               I2C_SMBUS_BLOCK_DATA,
                               Block({3, 7, 8, 9}),
                               {{W, 0x50, {0x10, 3, 7, 8, 9}}},
                               {3, 7, 8, 9}},
                      KindCase{"BlockRead",
                               RD,
                               I2C_SMBUS_BLOCK_DATA,
                               {},
                               {{W, 0x50, {0x10}}, {R, 0x50, {0}, true}},
                               {3, 0xA1, 0xA2, 0xA3}},
                      KindCase{"BlockProcessCall",
                               WR,
                               I2C_SMBUS_BLOCK_PROC_CALL,
                               Block({2, 7, 8}),
                               {{W, 0x50, {0x10, 2, 7, 8}}, {R, 0x50, {0}, true}},
                               {3, 0xA1, 0xA2, 0xA3}},
                      KindCase{"I2cBlockWrite",
                               WR,
                               I2C_SMBUS_I2C_BLOCK_DATA,
                               Block({3, 7, 8, 9}),
                               {{W, 0x50, {0x10, 7, 8, 9}}},
                               {3, 7, 8, 9}},
                      KindCase{"I2cBlockRead",
                               RD,
                               I2C_SMBUS_I2C_BLOCK_DATA,
                               Block({4}),
                               {{W, 0x50, {0x10}}, {R, 0x50, {0, 0, 0, 0}}},
                               {4, 0xA0, 0xA1, 0xA2, 0xA3}},
                      KindCase{"OldI2cBlockReadTakesAWholeBlock",
                               RD,
                               I2C_SMBUS_I2C_BLOCK_BROKEN,
                               Block({4}),
                               {{W, 0x50, {0x10}}, {R, 0x50, Bytes(32, 0)}},
                               {32, 0xA0, 0xA1}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    std::uint8_t readWrite;
    std::uint32_t size;
    i2c_smbus_data data;
    bool withData;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadKinds : public Smbus, public ::testing::WithParamInterface<BadCase> {};

// The empty `sent` shows that the request is refused before any transfer, so a device never sees
// half of a bad transaction.
TEST_P(BadKinds, AreEinvalAndStayOffTheBus) {
    const BadCase& c = GetParam();
    EXPECT_EQ(Run(c.readWrite, 0x10, c.size, c.data, c.withData), (Reply{-1, EINVAL}));
    EXPECT_TRUE(bus.sent.empty());
}

// 33 is one more than the 32 bytes an SMBus block may hold, and 2 is neither I2C_SMBUS_WRITE (0)
// nor I2C_SMBUS_READ (1).
INSTANTIATE_TEST_SUITE_P(
    Smbus, BadKinds,
    ::testing::Values(
        BadCase{"UnknownKind", RD, 99, {}, true},
        BadCase{"NeitherReadNorWrite", 2, I2C_SMBUS_BYTE_DATA, {}, true},
        BadCase{"NoDataForAByteRead", RD, I2C_SMBUS_BYTE_DATA, {}, false},
        BadCase{"BlockWriteOf33", WR, I2C_SMBUS_BLOCK_DATA, Block({33}), true},
        BadCase{"BlockProcessCallOf33", WR, I2C_SMBUS_BLOCK_PROC_CALL, Block({33}), true},
        BadCase{"I2cBlockReadOf0", RD, I2C_SMBUS_I2C_BLOCK_DATA, Block({0}), true},
        BadCase{"I2cBlockWriteOf33", WR, I2C_SMBUS_I2C_BLOCK_DATA, Block({33}), true}),
    [](const auto& info) { return std::string(info.param.name); });

// A quick write carries nothing beyond the address and its direction bit, and a sent byte travels
// in `command`. A null data pointer is therefore fine here, unlike for the byte read in the table
// above.
TEST_F(Smbus, AQuickWriteAndASendByteNeedNoData) {
    EXPECT_EQ(Run(WR, 0x10, I2C_SMBUS_QUICK, {}, false), (Reply{0, 0}));
    EXPECT_EQ(Run(WR, 0x10, I2C_SMBUS_BYTE, {}, false), (Reply{0, 0}));
    EXPECT_EQ(bus.sent.size(), 2u);
}

// The list must start with the address byte as it goes over the wire, since the PEC covers it
// although a message's data does not contain it.
std::uint8_t Pec(const Bytes& bytes) {
    return PacketErrorCode(0, bytes);
}

TEST_F(Smbus, WithPecAWriteEndsInTheCrcOfEveryByteOnTheWire) {
    file.pec = true;
    EXPECT_EQ(Run(WR, 0x10, I2C_SMBUS_BYTE_DATA, Byte(0x5A)), (Reply{0, 0}));
    ASSERT_EQ(bus.sent.size(), 1u);
    EXPECT_EQ(bus.sent[0],
              (std::vector<I2cMessage>{{W, 0x50, {0x10, 0x5A, Pec({0xA0, 0x10, 0x5A})}}}));
}

TEST_F(Smbus, WithPecAReadTakesOneByteMoreAndChecksItOverBothMessages) {
    file.pec = true;
    std::uint8_t pec = 0;
    // `pec` is captured by reference, so the values set below, both the right one and the spoiled
    // one, reach the answer without installing a new function.
    bus.answer = [&pec](I2cMessage& m) { m.data = {0x19, 0x00, pec}; };
    // The sum follows the wire: write address, command, read address after the repeated start,
    // then the two data bytes.
    pec = Pec({0xA0, 0x10, 0xA1, 0x19, 0x00});
    EXPECT_EQ(Run(RD, 0x10, I2C_SMBUS_WORD_DATA), (Reply{0, 0}));
    EXPECT_EQ(bus.sent[0], (std::vector<I2cMessage>{{W, 0x50, {0x10}}, {R, 0x50, {0, 0, 0}}}));
    EXPECT_EQ(Data().word, 0x0019);

    // Flipping one bit makes the received PEC differ from the computed one. The word starts as
    // 0x7777 so that a copied answer, 0x0019, would show.
    pec ^= 0x01;
    EXPECT_EQ(Run(RD, 0x10, I2C_SMBUS_WORD_DATA, Word(0x7777)), (Reply{-1, EBADMSG}));
    EXPECT_EQ(Data().word, 0x7777); // nothing handed back
}

TEST_F(Smbus, WithPecABlockReadChecksThePecAfterTheCountedBytes) {
    file.pec = true;
    bus.answer = [](I2cMessage& m) {
        // The request has two bytes and the bus inserts three for the counted block, which makes
        // five. A failed assertion here leaves only this function, and the test itself goes on.
        ASSERT_EQ(m.data.size(), 5u); // count, three bytes, the PEC
        m.data = {3, 1, 2, 3, Pec({0xA0, 0x10, 0xA1, 3, 1, 2, 3})};
    };
    EXPECT_EQ(Run(RD, 0x10, I2C_SMBUS_BLOCK_DATA), (Reply{0, 0}));
    EXPECT_EQ(bus.sent[0][1].data, (Bytes{0, 0})); // the count byte and the PEC
    const Bytes block = Answer();
    // The fifth byte is still 0: the PEC is checked and dropped, not handed to the program behind
    // the block.
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 5), (Bytes{3, 1, 2, 3, 0}));
}

TEST_F(Smbus, PecLeavesTheQuickCommandAndTheI2cBlockTransfersAlone) {
    file.pec = true;
    EXPECT_EQ(Run(WR, 0x10, I2C_SMBUS_QUICK, {}, false), (Reply{0, 0}));
    EXPECT_EQ(Run(WR, 0x10, I2C_SMBUS_I2C_BLOCK_DATA, Block({1, 7})), (Reply{0, 0}));
    // Both requests go out just as they would without PEC. In the second, the count 1 is not sent
    // either, only the command and the byte 7.
    EXPECT_EQ(bus.sent[0], (std::vector<I2cMessage>{{W, 0x50, {}}}));
    EXPECT_EQ(bus.sent[1], (std::vector<I2cMessage>{{W, 0x50, {0x10, 7}}}));
}

TEST_F(Smbus, I2cPecSwitchesItPerOpenFile) {
    // The argument is the setting itself, 1 or 0, not an address to follow as in Run().
    FakeArgument on(memory, 1);
    ASSERT_EQ(requests.Ioctl(file, I2C_PEC, *on), (Reply{0, 0}));
    EXPECT_TRUE(file.pec);
    OpenFile other;
    EXPECT_FALSE(other.pec);
    FakeArgument off(memory, 0);
    ASSERT_EQ(requests.Ioctl(file, I2C_PEC, *off), (Reply{0, 0}));
    EXPECT_FALSE(file.pec);
}

} // namespace
