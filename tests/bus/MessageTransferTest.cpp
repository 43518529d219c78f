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
using kestrin::sim::DefaultBenchConfig;
using kestrin::sim::ManualBenchClock;
using kestrin::testing::kCheck;

namespace {

constexpr auto W = MessageDirection::Write;
constexpr auto R = MessageDirection::Read;

class Messages : public ::testing::Test, protected kestrin::testing::BenchRig<ManualBenchClock> {
  protected:
    Messages() : BenchRig(DefaultBenchConfig()) {}
};

TEST_F(Messages, WriteThenReadIsOneTransferWithARepeatedStart) {
    Eeprom(0xA0).MutableMemory()[0x64] = 0x12;
    Eeprom(0xA0).MutableMemory()[0x65] = 0x34;
    std::vector<I2cMessage> messages{{W, 0x50, {0x64}}, {R, 0x50, {0, 0}}};
    const auto result = TransferMessages(*driver, messages);
    EXPECT_EQ(result.outcome, TransferOutcome::Done);
    EXPECT_EQ(Wire(), kCheck + "S A0+ 64+ Sr A1+ 12+ 34- P");
    EXPECT_EQ(messages[1].data, (std::vector<std::uint8_t>{0x12, 0x34}));
}

TEST_F(Messages, EveryReadMessageEndsWithoutAcknowledgeBeforeTheNext) {
    // LM75 at 0x48: its temperature (25.0 degC) read, then the pointer moved and read again.
    std::vector<I2cMessage> messages{
        {W, 0x48, {0x00}}, {R, 0x48, {0, 0}}, {W, 0x48, {0x01}}, {R, 0x48, {0}}};
    EXPECT_EQ(TransferMessages(*driver, messages).outcome, TransferOutcome::Done);
    EXPECT_EQ(Wire(), kCheck + "S 90+ 00+ Sr 91+ 19+ 00- Sr 90+ 01+ Sr 91+ 00- P");
    EXPECT_EQ(messages[1].data, (std::vector<std::uint8_t>{0x19, 0x00}));
}

TEST_F(Messages, AWriteLandsInTheChipAtTheStop) {
    std::vector<I2cMessage> messages{{W, 0x50, {0x10, 0xAA, 0xBB}}};
    EXPECT_EQ(TransferMessages(*driver, messages).outcome, TransferOutcome::Done);
    EXPECT_EQ(Wire(), kCheck + "S A0+ 10+ AA+ BB+ P");
    EXPECT_EQ(Eeprom(0xA0).Memory()[0x10], 0xAA);
    EXPECT_EQ(Eeprom(0xA0).Memory()[0x11], 0xBB);
}

TEST_F(Messages, AnAddressNobodyAcknowledgesEndsTheTransferAtOnce) {
    std::vector<I2cMessage> messages{{W, 0x50, {0x00}}, {R, 0x51, {0, 0}}, {R, 0x50, {0}}};
    const auto result = TransferMessages(*driver, messages);
    EXPECT_EQ(result.outcome, TransferOutcome::AddressNotAcknowledged);
    EXPECT_EQ(result.message, 1u);
    EXPECT_EQ(Wire(), kCheck + "S A0+ 00+ Sr A3- P");
}

TEST_F(Messages, AChipInItsWriteCycleRefusesItsAddressUntilTheCycleEnds) {
    std::vector<I2cMessage> write{{W, 0x50, {0x00, 0x01}}};
    ASSERT_EQ(TransferMessages(*driver, write).outcome, TransferOutcome::Done);
    Wire();
    std::vector<I2cMessage> again{{W, 0x50, {0x00}}, {R, 0x50, {0}}};
    const auto busy = TransferMessages(*driver, again);
    EXPECT_EQ(busy.outcome, TransferOutcome::AddressNotAcknowledged);
    EXPECT_EQ(busy.message, 0u);
    EXPECT_EQ(Wire(), kCheck + "S A0- P");
    clock.AdvanceMs(6);
    EXPECT_EQ(TransferMessages(*driver, again).outcome, TransferOutcome::Done);
    EXPECT_EQ(again[1].data[0], 0x01);
}

TEST_F(Messages, AFailedBusCheckSendsNothing) {
    bench->SetSdaLowFault(true);
    std::vector<I2cMessage> messages{{R, 0x50, {0}}};
    EXPECT_EQ(TransferMessages(*driver, messages).outcome, TransferOutcome::BusCheckFailed);
    EXPECT_EQ(label.Caption(), "I2C Error:SDA low ");
}

} // namespace
