// Freeing a stuck bus and the stretch limit, against the simulated bench.
#include "bus/BusRecovery.h"
#include "bus/TPI2C.h"
#include "sim/Bench.h"
#include "sim/Eeprom.h"
#include "support/BenchRig.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

using kestrin::bus::bcAck;
using kestrin::bus::BusRecovery;
using kestrin::bus::TBusCmd;
using kestrin::bus::TPI2C;
using kestrin::sim::BenchConfig;
using kestrin::sim::DefaultBenchConfig;
using kestrin::sim::ManualBenchClock;
using kestrin::testing::BenchRig;
using kestrin::testing::kCheck;

namespace {

// The device on this bench holds SDA low until it has seen `clocks` more clocks;
// StuckReadClocksToGo() tells how many of them are left.
BenchConfig StuckFor(int clocks) {
    BenchConfig config = DefaultBenchConfig();
    config.stuckReadClocks = clocks;
    return config;
}

class StuckBus : public ::testing::TestWithParam<int>, protected BenchRig<ManualBenchClock> {
  protected:
    // GoogleTest sets the parameter before it constructs the fixture, so the bench can be built
    // from it here.
    StuckBus() : BenchRig(StuckFor(GetParam())) {}
};

// The order matters: the failed read and the failed check must leave the stuck count as it was, so
// that every clock the device gets is one that RecoverBus() reports.
TEST_P(StuckBus, RecoveryClocksTheDeviceFreeAndTheNextReadWorks) {
    const int clocks = GetParam();
    std::array<std::uint8_t, 2> data{};
    EXPECT_FALSE(driver->ReadBytes(0xA0, 0x00, 2, data));
    EXPECT_EQ(label.Caption(), "I2C Error:SDA low ");
    EXPECT_FALSE(driver->CheckBus()) << "a failed check alone never frees the bus";
    EXPECT_EQ(bench->StuckReadClocksToGo(), clocks);
    // Taken after the read and the check, which may beep themselves, so the later comparison sees
    // the recovery's beeps alone.
    const int beeps = beeper.Count();

    const BusRecovery r = driver->RecoverBus();
    EXPECT_TRUE(r.Freed());
    EXPECT_EQ(r.clocks, clocks);
    EXPECT_EQ(bench->StuckReadClocksToGo(), 0);
    EXPECT_EQ(label.Caption(), "I2C Error:SDA low ") << "the recovery writes no status text";
    EXPECT_EQ(beeper.Count(), beeps) << "and gives no beep";
    EXPECT_TRUE(bench->Sda());
    EXPECT_TRUE(bench->Scl());
    // Called to drop the recovery's traffic from the transcript; without it the comparison below
    // would find more than the one read.
    Wire();

    // Put straight into the device's memory, so the read has known data without a write and its
    // write cycle on the bus.
    Eeprom(0xA0).MutableMemory()[0] = 0x12;
    Eeprom(0xA0).MutableMemory()[1] = 0x34;
    EXPECT_TRUE(driver->ReadBytes(0xA0, 0x00, 2, data));
    EXPECT_EQ(data, (std::array<std::uint8_t, 2>{0x12, 0x34}));
    // The driver acknowledges 12 to ask for another byte and refuses 34, the last one, so that the
    // device lets go of SDA for the stop.
    EXPECT_EQ(Wire(), kCheck + "S A0+ 00+ Sr A1+ 12+ 34- P");
    EXPECT_EQ(label.Caption(), "I2C ok.");
}

// Range leaves out its end, so this runs 1 to 9. Nine is also where the recovery gives up, as the
// shorted SDA below shows.
INSTANTIATE_TEST_SUITE_P(OneToNineClocks, StuckBus, ::testing::Range(1, 10));

class Recovery : public ::testing::Test, protected BenchRig<ManualBenchClock> {
  protected:
    Recovery() : BenchRig(DefaultBenchConfig()) {}
};

TEST_F(Recovery, AFreeBusNeedsNoClockAndGetsAStop) {
    const BusRecovery r = driver->RecoverBus();
    EXPECT_TRUE(r.Freed());
    EXPECT_EQ(r.clocks, 0);
    // The initial values' pulse on SDA, as in every bus check, then the stop.
    EXPECT_EQ(Wire(), "S P P");
    EXPECT_TRUE(driver->ProbeAddress(0xA0));
}

TEST_F(Recovery, AShortedSdaIsNotFreedAfterNineClocks) {
    bench->SetSdaLowFault(true);
    const BusRecovery r = driver->RecoverBus();
    EXPECT_FALSE(r.Freed());
    EXPECT_EQ(r.clocks, 9);
    EXPECT_FALSE(r.sdaHigh);
    EXPECT_TRUE(r.sclHigh);
    EXPECT_EQ(kestrin::bus::RecoveryText(r), "I2C bus not freed: SDA still low after 9 clocks");
}

TEST_F(Recovery, AClockHeldLowIsReportedWithoutWaitingOrClocking) {
    bench->SetSclLowFault(true);
    const BusRecovery r = driver->RecoverBus();
    EXPECT_FALSE(r.Freed());
    EXPECT_EQ(r.clocks, 0);
    EXPECT_FALSE(r.sclHigh);
    // A wait on a low SCL pumps after 30 000 low samples, so a count of zero shows that no such
    // wait ran that long.
    EXPECT_EQ(pump.count, 0);
    EXPECT_EQ(kestrin::bus::RecoveryText(r), "I2C bus not freed: SCL held low");
}

TEST_F(Recovery, NoPortTouchesNothing) {
    driver->SetPortAdr(0);
    // Read after the port address is cleared, so that only what RecoverBus() does can change the
    // count.
    const std::uint64_t changes = bench->LineChangeCount();
    const BusRecovery r = driver->RecoverBus();
    EXPECT_TRUE(r.noPort);
    EXPECT_FALSE(r.Freed());
    EXPECT_EQ(bench->LineChangeCount(), changes);
    EXPECT_EQ(bench->StrayWrites(), 0u);
}

TEST_F(Recovery, ItCountsAsATransferForTheWindow) {
    int started = 0;
    // A connection without a context object calls the lambda directly from the signal, so the
    // count is complete when RecoverBus() returns, with no event loop.
    QObject::connect(driver.get(), &TPI2C::TransferStarted, [&] { ++started; });
    driver->RecoverBus();
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(driver->Transferring());
}

struct TextCase {
    const char* name;
    // The rows fill this in the order noPort, clocks, sdaHigh, sclHigh: {false, 9, false, true} is
    // a port present, nine clocks given, SDA low and SCL high.
    BusRecovery recovery;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name << " (noPort " << c.recovery.noPort << ", clocks " << c.recovery.clocks
        << ", sda " << c.recovery.sdaHigh << ", scl " << c.recovery.sclHigh << ")";
}

class RecoveryTexts : public ::testing::TestWithParam<TextCase> {};

// The rows also fix which cause is named when several apply: a missing port goes before SCL, and
// SCL before SDA, so BothHeld speaks of SCL alone.
TEST_P(RecoveryTexts, SayWhetherAndWhy) {
    EXPECT_EQ(kestrin::bus::RecoveryText(GetParam().recovery), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, RecoveryTexts,
    ::testing::Values(
        TextCase{"Free", {false, 0, true, true}, "I2C bus free."},
        TextCase{"OneClock", {false, 1, true, true}, "I2C bus freed after 1 clock."},
        TextCase{"NineClocks", {false, 9, true, true}, "I2C bus freed after 9 clocks."},
        TextCase{
            "SdaStuck", {false, 9, false, true}, "I2C bus not freed: SDA still low after 9 clocks"},
        TextCase{"StopFailed",
                 {false, 2, false, true},
                 "I2C bus not freed: SDA still low after 2 clocks"},
        TextCase{"SclHeld", {false, 0, true, false}, "I2C bus not freed: SCL held low"},
        TextCase{"BothHeld", {false, 0, false, false}, "I2C bus not freed: SCL held low"},
        TextCase{"NoPort", {true, 0, false, false}, "I2C bus not freed: no port"}),
    [](const auto& info) { return info.param.name; });

/// A stretcher at 70 that holds SCL for 100 µs of bench time after each byte, and a driver
/// whose own clock moves on by `stepNs` at every read.
class StretchLimit : public ::testing::Test, protected BenchRig<ManualBenchClock> {
  protected:
    static BenchConfig WithStretcher() {
        BenchConfig config = DefaultBenchConfig();
        kestrin::sim::DeviceConfig stretcher = kestrin::sim::MakeDevice("STRETCH", 0x70);
        stretcher.holdUs = 100;
        config.devices.push_back(stretcher);
        return config;
    }
    StretchLimit() : BenchRig(WithStretcher()) {}
    // Builds a second driver on the rig's bench, since the limit needs a clock that moves by
    // itself while the bench's stands still. The clock is made first because the driver gets only
    // a bare pointer to it.
    void MakeLimited(std::int64_t stepNs, std::int32_t limitMs) {
        stepping = std::make_unique<kestrin::testing::SteppingClock>(stepNs);
        limited = std::make_unique<TPI2C>(
            kestrin::bus::TPI2CServices{*bench, driverTicks, beeper, pump, stepping.get()});
        limited->SetSignalMap(kestrin::platform::kPhilipsStandardMap);
        limited->SetDelayCount(0);
        limited->SetStretchLimitMs(limitMs);
        limited->OnClockHeld = [this](TPI2C* sender) {
            ++held;
            EXPECT_EQ(sender, limited.get());
        };
    }
    std::array<TBusCmd, 3> Run() {
        // The high byte carries the flags: start with address 70, then data 55, then 66 followed
        // by the stop.
        const std::array<TBusCmd, 3> cmds{0x0170, 0x0055, 0x0866};
        std::array<TBusCmd, 3> results{};
        limited->ExecuteCommands(3, cmds, results);
        return results;
    }

    // Declared before the driver so that it is destroyed after it; the driver points at this
    // clock.
    std::unique_ptr<kestrin::testing::SteppingClock> stepping;
    std::unique_ptr<TPI2C> limited;
    int held = 0;
};

TEST_F(StretchLimit, AClockHeldPastTheLimitCancelsTheTransfer) {
    MakeLimited(1000000, 5); // 1 ms a read, 5 ms allowed; the bench's clock never moves
    const auto results = Run();
    EXPECT_EQ(held, 1);
    // At 1 ms a read, the sixth lies 5 ms after the first and so reaches the limit.
    EXPECT_EQ(stepping->reads, 6) << "the first low sample starts the count";
    EXPECT_EQ(results[0] & bcAck, bcAck) << "the stretch came after the address";
    EXPECT_EQ(results[1] & bcAck, 0);
    EXPECT_EQ(results[2] & bcAck, 0);
    // Six samples are far from the 30 000 that bring a pump.
    EXPECT_EQ(pump.count, 0);
    EXPECT_FALSE(limited->BusActive());
}

TEST_F(StretchLimit, AStretchShorterThanTheLimitIsWaitedFor) {
    MakeLimited(1000, 100); // 1 µs a read: the pump comes after 30 ms, inside the limit
    // Nothing else moves bench time, and 150 µs is more than the 100 µs hold, so one pump ends
    // each wait.
    pump.onPump = [this] { clock.AdvanceUs(150); };
    const auto results = Run();
    EXPECT_EQ(held, 0);
    EXPECT_EQ(results[1] & bcAck, bcAck);
    EXPECT_EQ(results[2] & bcAck, bcAck);
    // Three holds (after 70, 55 and 66; the last one in the stop), each waited out by one pump
    // after 30 000 low samples, which the pump's 150 µs of bench time ends: each low sample
    // reads the clock once, the first to start the count.
    EXPECT_EQ(pump.count, 3);
    EXPECT_EQ(stepping->reads, 3 * 30000);
}

TEST_F(StretchLimit, WithoutALimitNoClockIsRead) {
    // A limit of 0 means no limit, not no time: the waits here still last until the pump ends
    // them.
    MakeLimited(1000000, 0);
    pump.onPump = [this] { clock.AdvanceUs(150); };
    const auto results = Run();
    EXPECT_EQ(held, 0);
    EXPECT_EQ(stepping->reads, 0);
    EXPECT_EQ(results[2] & bcAck, bcAck);
}

TEST_F(StretchLimit, ACancelledWaitStillSendsTheStopAndReleasesBothLines) {
    MakeLimited(1000000, 0);
    // Unlike the pumps above, this one leaves bench time alone, so the device is still holding SCL
    // when the transfer ends.
    pump.onPump = [this] { limited->CancelTransfer(); }; // Ctrl-C, as kestrin-cli passes it on
    const auto results = Run();
    // After the cancel, the clocks of the stop no longer wait for SCL, or there would be more
    // pumps.
    EXPECT_EQ(pump.count, 1);
    EXPECT_EQ(results[2] & bcAck, 0);
    // Once the device lets go, nothing holds either line: the driver released both.
    clock.AdvanceUs(150);
    // Read for its effect on the bench, which has to catch up with the moved clock before the
    // lines are looked at; the value is not needed.
    bench->Read(0x379);
    EXPECT_TRUE(bench->Scl());
    EXPECT_TRUE(bench->Sda());
}

} // namespace
