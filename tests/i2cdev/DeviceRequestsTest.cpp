// The i2c-dev requests decoded and answered over a fake bus and a fake program's memory: what
// reaches the bus, what goes back to the program, and the error numbers of bad requests.
#include "i2cdev/DeviceRequests.h"
#include "FakeClient.h"
#include "i2cdev/SmbusEmulation.h"
#include "support/MessageDirections.h"

#include <gtest/gtest.h>

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <cerrno>

using kestrin::bus::I2cMessage;
using kestrin::i2cdev::BusOutcome;
using kestrin::i2cdev::DeviceRequests;
using kestrin::i2cdev::OpenFile;
using kestrin::i2cdev::Reply;
using kestrin::testing::FakeArgument;
using kestrin::testing::FakeBus;
using kestrin::testing::FakeMemory;
using kestrin::testing::R;
using kestrin::testing::W;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test gets a fresh fixture, so settings, recorded transfers and memory regions do not carry
// over. The helpers build the kernel's request structures inside the fake memory and pass their
// addresses on, as a program's ioctl call would.
class Requests : public ::testing::Test {
  protected:
    // The value is either the setting itself, as for I2C_SLAVE, or the address of a structure in
    // the fake memory, as for I2C_RDWR.
    Reply Ioctl(unsigned long request, std::uint64_t value) {
        FakeArgument argument(memory, value);
        return requests.Ioctl(file, request, *argument);
    }

    /// I2C_RDWR over `messages`, each buffer a region of its own (`len` bytes, or the data
    /// of a write); gives the reply and keeps the buffers' addresses in `buffers`.
    Reply ReadWrite(const std::vector<i2c_msg>& headers, const std::vector<Bytes>& contents) {
        // Works on a copy because the caller's headers carry null buffers, which are replaced
        // below.
        std::vector<i2c_msg> table = headers;
        buffers.clear();
        for (std::size_t i = 0; i < table.size(); ++i) {
            const std::uint64_t address = memory.Add(contents[i]);
            buffers.push_back(address);
            // This is a fake address dressed as a pointer. It means something only to the fake
            // memory and must not be dereferenced here.
            table[i].buf = reinterpret_cast<__u8*>(address);
        }
        std::vector<std::uint8_t> raw(table.size() * sizeof(i2c_msg));
        // An empty table has no storage to copy from (memcpy takes no null pointer, even for 0).
        if (!raw.empty()) std::memcpy(raw.data(), table.data(), raw.size());
        // The message table needs a region of its own too, since the request holds only its
        // address and count.
        const std::uint64_t tableAddress = memory.Add(raw);
        i2c_rdwr_ioctl_data request{reinterpret_cast<i2c_msg*>(tableAddress),
                                    static_cast<__u32>(table.size())};
        return Ioctl(I2C_RDWR, memory.AddValue(request));
    }

    /// I2C_SMBUS with the data union at a region of its own (kept in `dataAddress`).
    Reply Smbus(std::uint8_t readWrite, std::uint8_t command, std::uint32_t size,
                const i2c_smbus_data& data = {}) {
        dataAddress = memory.AddValue(data);
        i2c_smbus_ioctl_data request{readWrite, command, size,
                                     reinterpret_cast<i2c_smbus_data*>(dataAddress)};
        return Ioctl(I2C_SMBUS, memory.AddValue(request));
    }
    // Reads the union back after Smbus, so a test sees what the request stored there.
    i2c_smbus_data Data() { return memory.ValueAt<i2c_smbus_data>(dataAddress); }

    FakeMemory memory;
    FakeBus bus;
    // Built from the bus, which therefore has to be declared before it.
    DeviceRequests requests{bus};
    // Holds the address between calls: one set by I2C_SLAVE applies to later reads and writes on
    // the same file.
    OpenFile file;
    // Addresses in message order, valid for the latest ReadWrite only, which clears them first.
    std::vector<std::uint64_t> buffers;
    std::uint64_t dataAddress = 0;
};

const Reply kOk{0, 0};
// The shape of a failed system call: result -1 with the error number beside it.
Reply Error(int e) {
    return {-1, e};
}

TEST_F(Requests, TheFunctionalityIsPlainI2cAndEverySmbusTransactionWithPec) {
    const std::uint64_t out = memory.AddValue<unsigned long>(0);
    EXPECT_EQ(Ioctl(I2C_FUNCS, out), kOk);
    const auto functionality = memory.ValueAt<unsigned long>(out);
    for (const unsigned long bit :
         {I2C_FUNC_I2C, I2C_FUNC_SMBUS_QUICK, I2C_FUNC_SMBUS_BYTE, I2C_FUNC_SMBUS_BYTE_DATA,
          I2C_FUNC_SMBUS_WORD_DATA, I2C_FUNC_SMBUS_PROC_CALL, I2C_FUNC_SMBUS_BLOCK_DATA,
          I2C_FUNC_SMBUS_BLOCK_PROC_CALL, I2C_FUNC_SMBUS_I2C_BLOCK, I2C_FUNC_SMBUS_PEC})
        EXPECT_EQ(functionality & bit, bit) << std::hex << bit;
    // These must stay clear. A program that trusted such a bit would send requests that are
    // refused, as the ten-bit and no-start cases further down show.
    for (const unsigned long bit : {I2C_FUNC_10BIT_ADDR, I2C_FUNC_PROTOCOL_MANGLING,
                                    I2C_FUNC_NOSTART, I2C_FUNC_SLAVE, I2C_FUNC_SMBUS_HOST_NOTIFY})
        EXPECT_EQ(functionality & bit, 0u) << std::hex << bit;
    EXPECT_TRUE(bus.sent.empty());
}

TEST_F(Requests, AnArgumentThatPointsNowhereIsEfault) {
    // No region has been added in this test, so no address can resolve.
    for (const unsigned long request : {I2C_FUNCS, I2C_RDWR, I2C_SMBUS})
        EXPECT_EQ(Ioctl(request, 0xDEAD0000), Error(EFAULT)) << std::hex << request;
    EXPECT_TRUE(bus.sent.empty());
}

TEST_F(Requests, AnUnknownRequestIsEnotty) {
    EXPECT_EQ(Ioctl(0x5401 /* TCGETS */, 0), Error(ENOTTY));
}

// One request, the reply it must get and the address it must leave behind, which tells a refused
// setting from one that was refused but stored anyway.
struct SettingCase {
    unsigned long request;
    std::uint64_t value;
    Reply reply;
    std::uint16_t address; ///< the file's address afterwards (it starts at 0x10)
};

class Settings : public Requests, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(Settings, AreKeptOrRefusedWithoutTouchingTheBus) {
    const SettingCase& c = GetParam();
    // A start value that no accepted address in the table equals, so a change is visible.
    file.address = 0x10;
    EXPECT_EQ(Ioctl(c.request, c.value), c.reply);
    EXPECT_EQ(file.address, c.address);
    EXPECT_TRUE(bus.sent.empty());
}

// The address cases sit on both sides of the 7-bit limit: 0x7F is taken, 0x80 is refused and
// leaves 0x10. The retry and timeout values of 1 << 40 do not fit in 32 bits, so cutting them down
// to 0 instead of refusing them would fail here.
INSTANTIATE_TEST_SUITE_P(
    Requests, Settings,
    ::testing::Values(
        SettingCase{I2C_SLAVE, 0x50, kOk, 0x50}, SettingCase{I2C_SLAVE, 0x00, kOk, 0x00},
        SettingCase{I2C_SLAVE, 0x7F, kOk, 0x7F}, SettingCase{I2C_SLAVE, 0x80, Error(EINVAL), 0x10},
        SettingCase{I2C_SLAVE, 0x3FF, Error(EINVAL), 0x10},
        SettingCase{I2C_SLAVE_FORCE, 0x48, kOk, 0x48},
        SettingCase{I2C_SLAVE_FORCE, 0x200, Error(EINVAL), 0x10},
        SettingCase{I2C_TENBIT, 0, kOk, 0x10}, SettingCase{I2C_TENBIT, 1, Error(EINVAL), 0x10},
        SettingCase{I2C_RETRIES, 1ull << 40, Error(EINVAL), 0x10},
        SettingCase{I2C_TIMEOUT, 1ull << 40, Error(EINVAL), 0x10}));

TEST_F(Requests, ReadAndWriteAreOnePlainMessageToTheFilesAddress) {
    ASSERT_EQ(Ioctl(I2C_SLAVE, 0x48), kOk);
    Bytes buffer(2, 0);
    EXPECT_EQ(requests.Read(file, buffer), (Reply{2, 0}));
    // The fake bus answers a read with 0xA0, 0xA1 and so on.
    EXPECT_EQ(buffer, (Bytes{0xA0, 0xA1}));
    const Bytes bytes{0x01, 0x02, 0x03};
    EXPECT_EQ(requests.Write(file, bytes), (Reply{3, 0}));
    ASSERT_EQ(bus.sent.size(), 2u);
    // The recorded read holds zeros because the bus notes the message as it was sent, before the
    // answer is filled in.
    EXPECT_EQ(bus.sent[0], (std::vector<I2cMessage>{{R, 0x48, {0, 0}}}));
    EXPECT_EQ(bus.sent[1], (std::vector<I2cMessage>{{W, 0x48, bytes}}));
}

TEST_F(Requests, ReadAndWriteTakeAtMost8192BytesAndAnEmptyReadStaysOffTheBus) {
    file.address = 0x50;
    Bytes big(9000, 0);
    // A longer request is not an error: 9000 bytes are cut to 8192 and the reply gives the count
    // really moved.
    EXPECT_EQ(requests.Read(file, big), (Reply{8192, 0}));
    EXPECT_EQ(requests.Write(file, big), (Reply{8192, 0}));
    ASSERT_EQ(bus.sent.size(), 2u);
    EXPECT_EQ(bus.sent[0][0].data.size(), 8192u);
    EXPECT_EQ(bus.sent[1][0].data.size(), 8192u);
    Bytes none;
    // The count of sent transfers stays at 2 afterwards, which shows the empty read was answered
    // without the bus.
    EXPECT_EQ(requests.Read(file, none), (Reply{0, 0}));
    EXPECT_EQ(bus.sent.size(), 2u);
}

struct OutcomeCase {
    BusOutcome outcome;
    int error;
};

class Outcomes : public Requests, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcomes, BecomeTheKernelsErrorNumbersAndNoDataGoesBack) {
    file.address = 0x50;
    // Uses its own DeviceRequests with no retries, otherwise an unanswered address would be sent
    // again and the count of one transfer would not hold.
    DeviceRequests noRetries(bus, {0, 1000});
    bus.replies = {{GetParam().outcome, 0}};
    // Filled with 0x55 so that any byte copied back after a failure would show.
    Bytes buffer(2, 0x55);
    EXPECT_EQ(noRetries.Read(file, buffer), Error(GetParam().error));
    EXPECT_EQ(bus.sent.size(), 1u);
    EXPECT_EQ(buffer, (Bytes{0x55, 0x55}));
}

// Two outcomes share EIO, so a program cannot tell refused data from a bus fault by the number
// alone.
INSTANTIATE_TEST_SUITE_P(Requests, Outcomes,
                         ::testing::Values(OutcomeCase{BusOutcome::AddressNotAcknowledged, ENXIO},
                                           OutcomeCase{BusOutcome::DataNotAcknowledged, EIO},
                                           OutcomeCase{BusOutcome::ClockHeld, ETIMEDOUT},
                                           OutcomeCase{BusOutcome::BadCount, EPROTO},
                                           OutcomeCase{BusOutcome::BusFault, EIO}));

TEST_F(Requests, AnUnansweredFirstAddressIsTriedAgainAsOftenAsI2cRetriesSays) {
    file.address = 0x33;
    const Bytes bytes{0x00};
    // Ten failures are enough for both rounds: four tries with the default, then two once
    // I2C_RETRIES is 1.
    bus.replies.assign(10, {BusOutcome::AddressNotAcknowledged, 0});
    EXPECT_EQ(requests.Write(file, bytes), Error(ENXIO));
    EXPECT_EQ(bus.sent.size(), 4u); // the bit-banging default: three more tries
    ASSERT_EQ(Ioctl(I2C_RETRIES, 1), kOk);
    bus.sent.clear();
    EXPECT_EQ(requests.Write(file, bytes), Error(ENXIO));
    EXPECT_EQ(bus.sent.size(), 2u);
    // An answer on a later try is a success.
    bus.replies = {{BusOutcome::AddressNotAcknowledged, 0}};
    // Only one failure is queued this time, so the second try succeeds and the reply is the byte
    // count.
    bus.sent.clear();
    EXPECT_EQ(requests.Write(file, bytes), (Reply{1, 0}));
    EXPECT_EQ(bus.sent.size(), 2u);
}

TEST_F(Requests, AnUnansweredAddressAfterTheFirstMessageIsNotTriedAgain) {
    // The 1 places the failure at the second message. The default would allow three more tries,
    // yet one transfer is expected, because the first message has already been accepted by its
    // chip.
    bus.replies.assign(10, {BusOutcome::AddressNotAcknowledged, 1});
    EXPECT_EQ(ReadWrite({{0x50, 0, 1, nullptr}, {0x51, I2C_M_RD, 1, nullptr}}, {{0x00}, {0}}),
              Error(ENXIO));
    EXPECT_EQ(bus.sent.size(), 1u);
}

TEST_F(Requests, I2cTimeoutIsTheClockLimitInTensOfMilliseconds) {
    file.address = 0x50;
    const Bytes bytes{0x00};
    requests.Write(file, bytes);
    ASSERT_EQ(Ioctl(I2C_TIMEOUT, 25), kOk);
    requests.Write(file, bytes);
    ASSERT_EQ(Ioctl(I2C_TIMEOUT, 0), kOk);
    requests.Write(file, bytes);
    // One limit is recorded per transfer: 1000 before any setting, 25 * 10 = 250, and for 0 the
    // smallest limit of 1 rather than none.
    EXPECT_EQ(bus.limits, (std::vector<std::int32_t>{1000, 250, 1}));
}

TEST_F(Requests, ReadWriteSendsAllMessagesAsOneTransferAndHandsBackTheReadData) {
    const Reply reply = ReadWrite(
        {{0x50, 0, 2, nullptr}, {0x50, I2C_M_RD, 3, nullptr}, {0x48, I2C_M_RD, 1, nullptr}},
        {{0x00, 0x10}, {0, 0, 0}, {0}});
    // The reply counts messages, not bytes: 3 here, although 6 bytes are involved.
    EXPECT_EQ(reply, (Reply{3, 0}));
    ASSERT_EQ(bus.sent.size(), 1u);
    EXPECT_EQ(bus.sent[0], (std::vector<I2cMessage>{
                               {W, 0x50, {0x00, 0x10}}, {R, 0x50, {0, 0, 0}}, {R, 0x48, {0}}}));
    // The bus starts its pattern again at 0xA0 for each read message, so data stored in the wrong
    // buffer or run together would show.
    EXPECT_EQ(memory.At(buffers[1]), (Bytes{0xA0, 0xA1, 0xA2}));
    EXPECT_EQ(memory.At(buffers[2]), (Bytes{0xA0}));
    EXPECT_EQ(memory.At(buffers[0]), (Bytes{0x00, 0x10}));
}

TEST_F(Requests, ReadWriteTakesUpTo42MessagesAndAnEmptyWrite) {
    // 42 is the largest table accepted; the case with 43 is among the refused ones. Length 0 is
    // allowed for a write, but not for a read.
    std::vector<i2c_msg> headers(42, i2c_msg{0x50, 0, 0, nullptr});
    EXPECT_EQ(ReadWrite(headers, std::vector<Bytes>(42)), (Reply{42, 0}));
    ASSERT_EQ(bus.sent.size(), 1u);
    EXPECT_EQ(bus.sent[0].size(), 42u);
}

struct BadTransferCase {
    const char* name;
    // Runs parallel to contents: entry i of one is the header of the buffer in entry i of the
    // other, so both need the same length.
    std::vector<i2c_msg> headers;
    std::vector<Bytes> contents;
    int error;
};

// GoogleTest finds this by argument lookup and prints the name in a failure instead of the
// structure's raw bytes.
void PrintTo(const BadTransferCase& c, std::ostream* os) {
    *os << c.name;
}

class BadTransfers : public Requests, public ::testing::WithParamInterface<BadTransferCase> {};

TEST_P(BadTransfers, AreRefusedBeforeAnyByteReachesTheBus) {
    const BadTransferCase& c = GetParam();
    EXPECT_EQ(ReadWrite(c.headers, c.contents), Error(c.error));
    EXPECT_TRUE(bus.sent.empty());
}

// A valid message placed first in many cases. With the bus still empty afterwards, the test shows
// that a bad later message holds back the good one before it.
const i2c_msg kWrite{0x50, 0, 1, nullptr};

// Each case breaks one rule. 8193 is one byte over the limit. The counted read of 32 has a valid
// first byte of 1 but lacks room for a count and a 32-byte block, which take 33; the one of 40 has
// the room but a first byte of 0. BufferTooShort claims 4 bytes over a region of 2, hence EFAULT.
INSTANTIATE_TEST_SUITE_P(
    Requests, BadTransfers,
    ::testing::Values(
        BadTransferCase{"NoMessages", {}, {}, EINVAL},
        BadTransferCase{"FortyThreeMessages", std::vector<i2c_msg>(43, kWrite),
                        std::vector<Bytes>(43, Bytes{0}), EINVAL},
        BadTransferCase{
            "TenBitAddress", {kWrite, {0x50, I2C_M_TEN, 1, nullptr}}, {{0}, {0}}, EINVAL},
        BadTransferCase{"AddressAbove7Bits", {kWrite, {0x80, 0, 1, nullptr}}, {{0}, {0}}, EINVAL},
        BadTransferCase{
            "NoStartNotAnnounced", {kWrite, {0x50, I2C_M_NOSTART, 1, nullptr}}, {{0}, {0}}, EINVAL},
        BadTransferCase{
            "IgnoreNakNotAnnounced", {{0x50, I2C_M_IGNORE_NAK, 1, nullptr}}, {{0}}, EINVAL},
        BadTransferCase{"StopNotAnnounced", {{0x50, I2C_M_STOP, 1, nullptr}}, {{0}}, EINVAL},
        BadTransferCase{
            "Oversized", {kWrite, {0x50, 0, 8193, nullptr}}, {{0}, Bytes(8193)}, EINVAL},
        BadTransferCase{"EmptyRead", {kWrite, {0x50, I2C_M_RD, 0, nullptr}}, {{0}, {}}, EINVAL},
        BadTransferCase{"CountedWrite", {{0x50, I2C_M_RECV_LEN, 33, nullptr}}, {Bytes(33)}, EINVAL},
        BadTransferCase{"CountedReadWithoutRoomForABlock",
                        {{0x50, I2C_M_RD | I2C_M_RECV_LEN, 32, nullptr}},
                        {Bytes(32, 1)},
                        EINVAL},
        BadTransferCase{"CountedReadWithoutItsCountByte",
                        {{0x50, I2C_M_RD | I2C_M_RECV_LEN, 40, nullptr}},
                        {Bytes(40, 0)},
                        EINVAL},
        BadTransferCase{
            "BufferTooShort", {kWrite, {0x50, I2C_M_RD, 4, nullptr}}, {{0}, {0, 0}}, EFAULT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Requests, ACountedReadGrowsByTheCountItReceives) {
    // 34 bytes leave room for the count byte and a full block of 32, which take 33.
    Bytes buffer(34, 0);
    buffer[0] = 1; // the count byte alone after the counted bytes
    EXPECT_EQ(ReadWrite({{0x50, 0, 1, nullptr}, {0x50, I2C_M_RD | I2C_M_RECV_LEN, 34, nullptr}},
                        {{0x00}, buffer}),
              (Reply{2, 0}));
    ASSERT_EQ(bus.sent.size(), 1u);
    EXPECT_TRUE(bus.sent[0][1].countedLength);
    // Only the first byte of the buffer decides the length sent, so 1 gives one byte although the
    // header says 34.
    EXPECT_EQ(bus.sent[0][1].data, (Bytes{0}));
    const Bytes& back = memory.At(buffers[1]);
    // The bus reports a count of 3, so four bytes come back: the count and three data bytes. The
    // fifth must still be the 0 it started as, which shows that nothing is stored past the counted
    // data.
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 5), (Bytes{3, 0xA1, 0xA2, 0xA3, 0}));
}

} // namespace
