// The driver against the simulated bench: exact wire sequences, real EEPROM models, stretching.
#include "bus/TPI2C.h"
#include "sim/Bench.h"
#include "sim/BusTranscript.h"
#include "sim/Eeprom.h"
#include "support/BenchRig.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using kestrin::bus::bcAck;
using kestrin::bus::TBusCmd;
using kestrin::bus::TPI2C;
using kestrin::sim::Bench;
using kestrin::sim::BenchConfig;
using kestrin::sim::DefaultBenchConfig;
using kestrin::sim::DeviceConfig;
using kestrin::sim::ManualBenchClock;

namespace {

using kestrin::testing::kCheck;

// Drives TPI2C against simulated chips on a clock that the tests move by hand, then compares
// result words, chip memory and the recorded bus traffic. Wire() returns what was recorded since
// its previous call: S is a start, Sr a repeated start, P a stop, and a byte is followed by + if
// acknowledged or - if not. kCheck is the traffic of the bus check that precedes a transfer. After
// an EEPROM write the clock must be advanced past the write cycle before the chip answers again.
class OnBench : public ::testing::Test, protected kestrin::testing::BenchRig<ManualBenchClock> {
  protected:
    explicit OnBench(BenchConfig config = DefaultBenchConfig()) : BenchRig(std::move(config)) {}
};

TEST_F(OnBench, WorkedExampleGivesTheseResultWordsAndThisWireSequence) {
    // Setting the memory directly starts no write cycle, so the chip answers at once.
    Eeprom(0xA0).MutableMemory()[0] = 0x12;
    Eeprom(0xA0).MutableMemory()[1] = 0x34;
    // In the high byte, 01 puts a start before the byte, 02 receives and 08 adds a stop. A result
    // gains 04 when the byte was acknowledged: 01A0 becomes 05A0, and 02FF becomes 0612 with the
    // 12 read. The last byte read is not acknowledged, so 0AFF becomes 0A34.
    const std::array<TBusCmd, 5> cmds{0x01A0, 0x0000, 0x01A1, 0x02FF, 0x0AFF};
    std::array<TBusCmd, 5> results{};
    driver->ExecuteCommands(5, cmds, results);
    EXPECT_EQ(results, (std::array<TBusCmd, 5>{0x05A0, 0x0400, 0x05A1, 0x0612, 0x0A34}));
    EXPECT_EQ(Wire(), kCheck + "S A0+ 00+ Sr A1+ 12+ 34- P");
    EXPECT_EQ(label.Caption(), "I2C ok.");
}

TEST_F(OnBench, ProbeSendsStartAddressAndStopOnly) {
    EXPECT_TRUE(driver->ProbeAddress(0xA0));
    EXPECT_EQ(Wire(), kCheck + "S A0+ P");
    // No chip sits at 50, yet the stop must still go out to leave the bus free.
    EXPECT_FALSE(driver->ProbeAddress(0x50));
    EXPECT_EQ(Wire(), kCheck + "S 50- P");
}

TEST_F(OnBench, SubAddressFFIsSentLikeAnyOther) {
    const std::array<std::uint8_t, 2> data{0x11, 0x22};
    EXPECT_TRUE(driver->WriteBytes(0xA0, 0xFF, 2, data));
    EXPECT_EQ(Wire(), kCheck + "S A0+ FF+ 11+ 22+ P");
    // Six milliseconds outlast the write cycle; without this the chip would not acknowledge the
    // read.
    clock.AdvanceMs(6);
    std::array<std::uint8_t, 2> back{};
    EXPECT_TRUE(driver->ReadBytes(0xA0, 0xFF, 2, back));
    // 22 rolled over to the start of the page; the read runs on past the end of memory to 0.
    EXPECT_EQ(Wire(), kCheck + "S A0+ FF+ Sr A1+ 11+ FF- P");
    EXPECT_EQ(back, (std::array<std::uint8_t, 2>{0x11, 0xFF}));
    // The page covers F8 to FF, so the byte after FF lands at F8.
    EXPECT_EQ(Eeprom(0xA0).Memory()[0xF8], 0x22);
}

TEST_F(OnBench, SixteenBitSubAddressesGoHighByteFirst) {
    const std::array<std::uint8_t, 1> data{0x5A};
    EXPECT_TRUE(driver->WriteBytes16(0xAE, 0x7F01, 1, data));
    EXPECT_EQ(Wire(), kCheck + "S AE+ 7F+ 01+ 5A+ P");
    clock.AdvanceMs(6);
    std::array<std::uint8_t, 1> back{};
    EXPECT_TRUE(driver->ReadBytes16(0xAE, 0x7F01, 1, back));
    EXPECT_EQ(Wire(), kCheck + "S AE+ 7F+ 01+ Sr AF+ 5A- P");
    EXPECT_EQ(back[0], 0x5A);
    // Addresses beyond the chip's 32768 bytes are neither refused nor trimmed by the driver: both
    // bytes go out as given and the chip acknowledges them.
    driver->ReadBytes16(0xAE, 0xFFFF, 1, back);
    EXPECT_EQ(Wire(), kCheck + "S AE+ FF+ FF+ Sr AF+ FF- P");
    driver->ReadBytes16(0xAE, 0x8001, 1, back);
    EXPECT_EQ(Wire(), kCheck + "S AE+ 80+ 01+ Sr AF+ FF- P");
}

TEST_F(OnBench, ReadPhaseRunsEvenWhenTheWriteAddressIsNotAcknowledged) {
    std::array<std::uint8_t, 1> data{0x77};
    EXPECT_FALSE(driver->ReadBytes(0x50, 0x10, 1, data));
    // Once 50 is refused, sub-address 10 and the repeated start are skipped, and 51 follows
    // directly.
    EXPECT_EQ(Wire(), kCheck + "S 50- 51- P");
    EXPECT_EQ(data[0], 0x77) << "a failed read leaves the buffer alone";
    EXPECT_FALSE(driver->ReadBytes(0xFF, 0x00, 1, data));
    EXPECT_EQ(Wire(), kCheck + "S FF- 00- P") << "the read address wraps to 00";
}

TEST_F(OnBench, ReadOfNoBytesWithAnAcknowledgedAddressSucceeds) {
    std::array<std::uint8_t, 1> data{0x77};
    // With no bytes to read, success rests on the acknowledged addresses alone, and the stop comes
    // straight after A1.
    EXPECT_TRUE(driver->ReadBytes(0xA0, 0x00, 0, data));
    EXPECT_EQ(data[0], 0x77);
    EXPECT_EQ(Wire(), kCheck + "S A0+ 00+ Sr A1+ P");
}

TEST_F(OnBench, TheChipIgnoresEverythingDuringItsWriteCycle) {
    const std::array<std::uint8_t, 1> data{0x42};
    EXPECT_TRUE(driver->WriteBytes(0xA0, 0x10, 1, data));
    // The stop of the write begins the cycle. The chip is still busy after 4 ms in all and ready
    // after 6, and the failed probes in between do not disturb the stored byte.
    EXPECT_FALSE(driver->ProbeAddress(0xA0));
    clock.AdvanceMs(4);
    EXPECT_FALSE(driver->ProbeAddress(0xA0));
    clock.AdvanceMs(2);
    EXPECT_TRUE(driver->ProbeAddress(0xA0));
    EXPECT_EQ(Eeprom(0xA0).Memory()[0x10], 0x42);
}

TEST_F(OnBench, WriteGoesOnToTheLastByteWhenTheDeviceStopsAcknowledging) {
    // A 24C02 page holds 8 bytes; all 10 are sent and the last two roll over in the page.
    std::array<std::uint8_t, 10> data{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The driver does not split the data at page ends. True means the bytes were acknowledged, not
    // that each one kept an address of its own.
    EXPECT_TRUE(driver->WriteBytes(0xA0, 0x00, 10, data));
    EXPECT_EQ(Wire(), kCheck + "S A0+ 00+ 01+ 02+ 03+ 04+ 05+ 06+ 07+ 08+ 09+ 0A+ P");
    clock.AdvanceMs(6);
    // Byte nine wraps from address 8 to 0 and replaces the 1 there; address 2 lies beyond the two
    // wrapped bytes and keeps its 3.
    EXPECT_EQ(Eeprom(0xA0).Memory()[0], 9);
    EXPECT_EQ(Eeprom(0xA0).Memory()[2], 3);
}

TEST_F(OnBench, ReceiveAloneWithNothingOnTheBusReadsFFWithoutAcknowledge) {
    const std::array<TBusCmd, 1> cmds{0x0BFF};
    std::array<TBusCmd, 1> results{};
    // The command joins start, receive and stop. Nobody pulls the released data line low, so eight
    // ones are read.
    driver->ExecuteCommands(1, cmds, results);
    EXPECT_EQ(results[0], 0x0BFF);
    EXPECT_EQ(Wire(), kCheck + "S FF- P");
}

TEST_F(OnBench, AStuckLineFailsTheCheckWithoutAnyStart) {
    bench->SetSdaLowFault(true);
    EXPECT_EQ(Wire(), "S") << "the fault itself pulls SDA down under a high SCL";
    std::array<std::uint8_t, 1> data{};
    EXPECT_FALSE(driver->ReadBytes(0xA0, 0, 1, data));
    // Not even the check's own traffic appears, because the driver gives up before it moves a
    // line.
    EXPECT_EQ(Wire(), "");
    EXPECT_EQ(label.Caption(), "I2C Error:SDA low ");
    // The SDA fault is still set, so the next caption has to name both lines.
    bench->SetSclLowFault(true);
    EXPECT_FALSE(driver->ProbeAddress(0xA0));
    EXPECT_EQ(label.Caption(), "I2C Error:SDA low SCL low ");
    EXPECT_EQ(beeper.Count(), 4);
}

class OnStretchingBench : public OnBench {
  protected:
    // Static because it runs before the base class is constructed, when no member may be used yet.
    // The stretcher joins the default chips, so A0 still answers in these tests.
    static BenchConfig WithStretcher() {
        BenchConfig config = DefaultBenchConfig();
        DeviceConfig stretcher;
        stretcher.type = "STRETCH";
        stretcher.adr = 0x70;
        stretcher.holdUs = 100;
        config.devices.push_back(stretcher);
        return config;
    }
    OnStretchingBench() : OnBench(WithStretcher()) {}
};

// One step of 150 µs outlasts the 100 µs hold, so a single pump is enough to free the clock.
TEST_F(OnStretchingBench, TheDriverWaitsForAStretchedClock) {
    // The bench's time only moves while the window is served, as a real wait would.
    pump.onPump = [this] { clock.AdvanceUs(150); };
    const std::array<TBusCmd, 2> cmds{0x0170, 0x0855};
    std::array<TBusCmd, 2> results{};
    driver->ExecuteCommands(2, cmds, results);
    EXPECT_EQ(results[0] & bcAck, bcAck);
    EXPECT_EQ(results[1] & bcAck, bcAck);
    EXPECT_GE(pump.count, 2);
    EXPECT_EQ(Wire(), kCheck + "S 70+ 55+ P");
}

TEST_F(OnStretchingBench, CancelEndsTheWaitAndTheRestReportsNoAcknowledge) {
    // Cancelling is the only way out of this wait, since time stands still.
    pump.onPump = [this] { driver->CancelTransfer(); }; // the clock never moves on
    const std::array<TBusCmd, 3> cmds{0x0170, 0x0055, 0x0866};
    std::array<TBusCmd, 3> results{};
    driver->ExecuteCommands(3, cmds, results);
    // One pump in all: after the cancel, the remaining bytes must not start waits of their own.
    EXPECT_EQ(pump.count, 1);
    EXPECT_EQ(results[1] & bcAck, 0);
    EXPECT_EQ(results[2] & bcAck, 0);
    // The next bus check re-arms the driver once the device lets go.
    clock.AdvanceUs(200);
    // Left in place, the callback would cancel again if the probe had to wait.
    pump.onPump = nullptr;
    EXPECT_TRUE(driver->ProbeAddress(0xA0));
}

TEST_F(OnStretchingBench, DestructionReleasesTheLinesWithoutWaitingForAHeldClock) {
    // This fault never clears by itself, so a destructor that waited for SCL would hang; a pump
    // count of 0 shows that it did not wait.
    bench->SetSclLowFault(true);
    driver.reset();
    EXPECT_EQ(pump.count, 0);
}

} // namespace
