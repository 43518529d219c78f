// Messages sent as one transfer, on the bench: the wire, the data, and where it stops.
#include "bus/MessageTransfer.h"
#include "sim/Bench.h"
#include "sim/Eeprom.h"
#include "support/BenchRig.h"

#include <gtest/gtest.h>

using kestrin::bus::I2cMessage;
using kestrin::bus::MessageDirection;
using kestrin::bus::TransferMessages;
using kestrin::bus::TransferOutcome;
using kestrin::bus::TransferResult;
using kestrin::sim::DefaultBenchConfig;
using kestrin::sim::ManualBenchClock;
using kestrin::testing::kCheck;

namespace {

// Message tables below pair these with 7-bit addresses, while the wire texts show the 8-bit
// address byte: 0x50 becomes A0 for a write (0x50 << 1) and A1 for a read, the low bit being the
// direction.
constexpr auto W = MessageDirection::Write;
constexpr auto R = MessageDirection::Read;

// Each test runs against a fresh bench with the default devices, on a clock that a test moves by
// hand. In the wire texts S is a start, Sr a repeated start, P the stop, and + or - tells whether
// the byte before it was acknowledged; kCheck stands for the bus check that runs ahead of the
// first start.
class Messages : public ::testing::Test, protected kestrin::testing::BenchRig<ManualBenchClock> {
  protected:
    Messages() : BenchRig(DefaultBenchConfig()) {}
};

TEST_F(Messages, WriteThenReadIsOneTransferWithARepeatedStart) {
    Eeprom(0xA0).MutableMemory()[0x64] = 0x12;
    Eeprom(0xA0).MutableMemory()[0x65] = 0x34;
    // The size of a read message's data is the number of bytes to read; the zeros are placeholders
    // that the transfer overwrites in place.
    std::vector<I2cMessage> messages{{W, 0x50, {0x64}}, {R, 0x50, {0, 0}}};
    const auto result = TransferMessages(*driver, messages);
    EXPECT_EQ(result.outcome, TransferOutcome::Done);
    // The single S and single P prove that the bus was never released between the messages. The -
    // after 34 is the driver's own: it refuses the last byte to end the read.
    EXPECT_EQ(Wire(), kCheck + "S A0+ 64+ Sr A1+ 12+ 34- P");
    EXPECT_EQ(messages[1].data, (std::vector<std::uint8_t>{0x12, 0x34}));
}

// A device whose byte is acknowledged goes on to drive SDA for the next one and could block the
// repeated start, so each read has to close with a refused byte even in mid-transfer. Here both
// 00- before Sr and 00- before P show it.
TEST_F(Messages, EveryReadMessageEndsWithoutAcknowledgeBeforeTheNext) {
    // LM75 at 0x48: its temperature (25.0 degC) read, then the pointer moved and read again.
    std::vector<I2cMessage> messages{
        {W, 0x48, {0x00}}, {R, 0x48, {0, 0}}, {W, 0x48, {0x01}}, {R, 0x48, {0}}};
    EXPECT_EQ(TransferMessages(*driver, messages).outcome, TransferOutcome::Done);
    EXPECT_EQ(Wire(), kCheck + "S 90+ 00+ Sr 91+ 19+ 00- Sr 90+ 01+ Sr 91+ 00- P");
    // 0x19 is 25 whole degrees, and the second byte, 0x00, adds no fraction.
    EXPECT_EQ(messages[1].data, (std::vector<std::uint8_t>{0x19, 0x00}));
}

// The first byte written is the memory address and the rest fill upwards from it, so AA goes to
// 0x10 and BB to 0x11. Memory is checked without moving the clock on, so the bytes are visible
// before the chip's write cycle has run out.
TEST_F(Messages, AWriteLandsInTheChipAtTheStop) {
    std::vector<I2cMessage> messages{{W, 0x50, {0x10, 0xAA, 0xBB}}};
    EXPECT_EQ(TransferMessages(*driver, messages).outcome, TransferOutcome::Done);
    EXPECT_EQ(Wire(), kCheck + "S A0+ 10+ AA+ BB+ P");
    EXPECT_EQ(Eeprom(0xA0).Memory()[0x10], 0xAA);
    EXPECT_EQ(Eeprom(0xA0).Memory()[0x11], 0xBB);
}

// 0x51 read goes out as A3 and no device answers. The result's message index counts from 0, so 1
// names the second message; the third leaves no trace on the wire, yet the stop is still sent so
// that the bus is left free.
TEST_F(Messages, AnAddressNobodyAcknowledgesEndsTheTransferAtOnce) {
    std::vector<I2cMessage> messages{{W, 0x50, {0x00}}, {R, 0x51, {0, 0}}, {R, 0x50, {0}}};
    const auto result = TransferMessages(*driver, messages);
    EXPECT_EQ(result.outcome, TransferOutcome::AddressNotAcknowledged);
    EXPECT_EQ(result.message, 1u);
    EXPECT_EQ(Wire(), kCheck + "S A0+ 00+ Sr A3- P");
}

// The stop of the first transfer starts the chip's write cycle, and with a clock moved by hand
// that cycle lasts until the test advances it. A busy chip gives the same outcome as an absent
// one, so a caller can only tell them apart by trying again later.
TEST_F(Messages, AChipInItsWriteCycleRefusesItsAddressUntilTheCycleEnds) {
    std::vector<I2cMessage> write{{W, 0x50, {0x00, 0x01}}};
    ASSERT_EQ(TransferMessages(*driver, write).outcome, TransferOutcome::Done);
    // Reading the wire text also empties it; without this call the first write would still be in
    // front of the text compared below.
    Wire();
    std::vector<I2cMessage> again{{W, 0x50, {0x00}}, {R, 0x50, {0}}};
    const auto busy = TransferMessages(*driver, again);
    EXPECT_EQ(busy.outcome, TransferOutcome::AddressNotAcknowledged);
    EXPECT_EQ(busy.message, 0u);
    EXPECT_EQ(Wire(), kCheck + "S A0- P");
    clock.AdvanceMs(6);
    // The same messages can be sent again after a refusal. The read then returns the 0x01 that the
    // first transfer stored at address 0x00.
    EXPECT_EQ(TransferMessages(*driver, again).outcome, TransferOutcome::Done);
    EXPECT_EQ(again[1].data[0], 0x01);
}

// A bus that fails its check has an outcome of its own, so it is not mistaken for a missing
// device. The blank at the end of the caption is part of the text compared.
TEST_F(Messages, AFailedBusCheckSendsNothing) {
    bench->SetSdaLowFault(true);
    std::vector<I2cMessage> messages{{R, 0x50, {0}}};
    EXPECT_EQ(TransferMessages(*driver, messages).outcome, TransferOutcome::BusCheckFailed);
    EXPECT_EQ(label.Caption(), "I2C Error:SDA low ");
}

TEST_F(Messages, IsOneTransferToTheDriversObservers) {
    // Observers (a trace, a window that holds its grid) see the messages as one transfer.
    int started = 0;
    int ended = 0;
    bool transferringInside = false;
    // A connection without a receiver object calls the lambda directly in the emitting thread, so
    // the counts are final once TransferMessages returns. Transferring() is sampled inside the
    // signal because it must already be true when observers hear of the start.
    QObject::connect(driver.get(), &kestrin::bus::TPI2C::TransferStarted, [&] {
        ++started;
        transferringInside = driver->Transferring();
    });
    QObject::connect(driver.get(), &kestrin::bus::TPI2C::TransferEnded, [&] { ++ended; });
    std::vector<I2cMessage> messages{{W, 0x50, {0x10}}, {R, 0x50, {0}}};
    EXPECT_EQ(TransferMessages(*driver, messages).outcome, TransferOutcome::Done);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(transferringInside);
    EXPECT_FALSE(driver->Transferring());
}

/// A stretcher at 70 (7-bit 38) that holds SCL for 100 µs of bench time after each byte, and
/// a second driver whose own clock moves on by 1 ms at every read, with a 5 ms stretch limit:
/// the bench's clock stands still, so every hold outlasts the limit.
class HeldClock : public ::testing::Test, protected kestrin::testing::BenchRig<ManualBenchClock> {
  protected:
    // Static because it runs while the base class is being constructed, before this object's
    // members exist. The stretcher is added to the default devices, so the EEPROM at 0x50 still
    // answers in the cases below.
    static kestrin::sim::BenchConfig WithStretcher() {
        kestrin::sim::BenchConfig config = DefaultBenchConfig();
        kestrin::sim::DeviceConfig stretcher = kestrin::sim::MakeDevice("STRETCH", 0x70);
        stretcher.holdUs = 100;
        config.devices.push_back(stretcher);
        return config;
    }
    HeldClock() : BenchRig(WithStretcher()), stepping(1000000) {
        limited = std::make_unique<kestrin::bus::TPI2C>(
            kestrin::bus::TPI2CServices{*bench, driverTicks, beeper, pump, &stepping});
        // The signal map has to read SCL back, or the driver could not notice that a device holds
        // it low.
        limited->SetSignalMap(kestrin::platform::kPhilipsStandardMap);
        // With a delay count of 0 the bus delays read no clock, so the stepping clock moves on
        // only where the driver times a held SCL.
        limited->SetDelayCount(0);
        limited->SetStretchLimitMs(5);
    }
    // Declared before the driver that keeps a pointer to it, so it is built first and destroyed
    // last.
    kestrin::testing::SteppingClock stepping;
    std::unique_ptr<kestrin::bus::TPI2C> limited;
};

} // namespace

namespace kestrin::bus {

// It has to stand in the namespace of TransferResult, where GoogleTest finds it by
// argument-dependent lookup; otherwise a failed comparison would print raw bytes.
void PrintTo(const TransferResult& r, std::ostream* os) {
    *os << "outcome " << static_cast<int>(r.outcome) << ", message " << r.message << ", byte "
        << r.byte << (r.atAddress ? ", at the address" : "");
}

} // namespace kestrin::bus

namespace {

struct HeldCase {
    const char* name;
    std::vector<I2cMessage> messages;
    // In order: outcome, index of the message, index of the byte in it, and whether it stopped at
    // the address. A hold met in a repeated start is charged to the message that start opens:
    // after an empty write to 0x38 the following read reports message 1 at the address.
    TransferResult result;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.name;
}

// HeldClock already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class HeldCases : public HeldClock, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldCases, ATimeoutIsToldApartFromARefusal) {
    // Copied because the transfer writes read data into its messages, while the parameter is
    // const.
    std::vector<I2cMessage> messages = GetParam().messages;
    EXPECT_EQ(TransferMessages(*limited, messages), GetParam().result);
}

// The stretcher holds SCL after each byte's acknowledge, its address's too, so the limit runs
// out in the clocks that come next: those of the following byte, of a repeated start, or of
// the stop.
INSTANTIATE_TEST_SUITE_P(
    Table, HeldCases,
    ::testing::Values(
        HeldCase{
            "InAWrittenByte", {{W, 0x38, {0x55, 0x66}}}, {TransferOutcome::ClockHeld, 0, 0, false}},
        HeldCase{"InAReadByte", {{R, 0x38, {0, 0}}}, {TransferOutcome::ClockHeld, 0, 0, false}},
        HeldCase{"InTheNextAddress",
                 {{W, 0x38, {}}, {R, 0x38, {0}}},
                 {TransferOutcome::ClockHeld, 1, 0, true}},
        // Held in the stop: the bytes went over, but the stop that ends the write never did.
        HeldCase{"InTheStop",
                 {{W, 0x50, {0x00}}, {W, 0x38, {}}},
                 {TransferOutcome::ClockHeld, 1, 0, false}},
        HeldCase{"ARefusalIsStillARefusal",
                 {{W, 0x50, {0x00}}, {W, 0x21, {0x00}}},
                 {TransferOutcome::AddressNotAcknowledged, 1, 0, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// The outcome of a timeout must not leak into the next transfer. The 150 µs outlast the
// stretcher's 100 µs hold, so SCL is free again, and the silent address 0x21 must then be reported
// as a refusal and not as a held clock.
TEST_F(HeldClock, TheNextTransferAfterAHeldClockStartsClear) {
    std::vector<I2cMessage> held{{W, 0x38, {0x55, 0x66}}};
    ASSERT_EQ(TransferMessages(*limited, held).outcome, TransferOutcome::ClockHeld);
    clock.AdvanceUs(150); // the stretcher lets go
    std::vector<I2cMessage> refused{{W, 0x21, {0x00}}};
    EXPECT_EQ(TransferMessages(*limited, refused),
              (TransferResult{TransferOutcome::AddressNotAcknowledged, 0, 0, true}));
}

// A counted read as an SMBus block read makes it: the first byte says how many follow. The
// 24C02's memory stands in for the device, its byte at 0x20 giving the count.
struct CountedCase {
    const char* name;
    std::vector<std::uint8_t> memory; ///< from 0x20 on
    std::size_t extra;                ///< bytes after the counted ones (a PEC)
    TransferOutcome outcome;
    // Compared only when the outcome is Done; the cases with a refused count leave it empty.
    std::vector<std::uint8_t> data;
    const char* wire;
};

void PrintTo(const CountedCase& c, std::ostream* os) {
    *os << c.name;
}

class CountedRead : public Messages, public ::testing::WithParamInterface<CountedCase> {};

TEST_P(CountedRead, TheCountByteSetsTheLengthAndABadCountEndsTheTransfer) {
    const CountedCase& c = GetParam();
    std::copy(c.memory.begin(), c.memory.end(), Eeprom(0xA0).MutableMemory().begin() + 0x20);
    // The buffer starts with room for the count byte and the extra bytes only, and the final true
    // marks the read as counted. The transfer enlarges it once the count is known: with a count of
    // 3 and one extra byte it grows from 2 to 1 + 3 + 1 = 5.
    I2cMessage read{R, 0x50, std::vector<std::uint8_t>(1 + c.extra, 0), true};
    // The write sets the chip's read address to 0x20, where the count lies. The read message is
    // copied into the list, so results are found in messages[1] and not in read.
    std::vector<I2cMessage> messages{{W, 0x50, {0x20}}, read};
    EXPECT_EQ(TransferMessages(*driver, messages).outcome, c.outcome);
    EXPECT_EQ(Wire(), kCheck + c.wire);
    if (c.outcome == TransferOutcome::Done) {
        EXPECT_EQ(messages[1].data, c.data);
    }
}

// An SMBus block holds 1 to 32 bytes, so 0 and 0x21 (33) are refused. The count byte itself then
// goes unacknowledged, even where an extra byte was asked for, so the count must be judged before
// its acknowledge bit is sent. The memory of ThreeBytes holds one byte more than is due, which
// would expose a read that runs too far.
INSTANTIATE_TEST_SUITE_P(Messages, CountedRead,
                         ::testing::Values(CountedCase{"ThreeBytes",
                                                       {0x03, 0x0A, 0x0B, 0x0C, 0x0D},
                                                       0,
                                                       TransferOutcome::Done,
                                                       {0x03, 0x0A, 0x0B, 0x0C},
                                                       "S A0+ 20+ Sr A1+ 03+ 0A+ 0B+ 0C- P"},
                                           CountedCase{"ThreeBytesAndAPec",
                                                       {0x03, 0x0A, 0x0B, 0x0C, 0x0D},
                                                       1,
                                                       TransferOutcome::Done,
                                                       {0x03, 0x0A, 0x0B, 0x0C, 0x0D},
                                                       "S A0+ 20+ Sr A1+ 03+ 0A+ 0B+ 0C+ 0D- P"},
                                           CountedCase{"OneByte",
                                                       {0x01, 0x55},
                                                       0,
                                                       TransferOutcome::Done,
                                                       {0x01, 0x55},
                                                       "S A0+ 20+ Sr A1+ 01+ 55- P"},
                                           CountedCase{"ZeroIsRefused",
                                                       {0x00, 0x55},
                                                       1,
                                                       TransferOutcome::BadCount,
                                                       {},
                                                       "S A0+ 20+ Sr A1+ 00- P"},
                                           CountedCase{"ThirtyThreeIsRefused",
                                                       {0x21, 0x55},
                                                       0,
                                                       TransferOutcome::BadCount,
                                                       {},
                                                       "S A0+ 20+ Sr A1+ 21- P"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
