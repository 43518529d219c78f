// The device models on the bench, driven by a bit-banging master through the port.
#include "TestMaster.h"

#include "sim/Bench.h"
#include "sim/Eeprom.h"
#include "sim/Lm75.h"
#include "sim/Pcf8574.h"
#include "sim/Stretcher.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kestrin::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixture that ties a bench, a bit-banging master and a transcript to one hand-set clock. A test
// calls Build first, since the three pointers are null until then, then drives the master and
// checks the chip models or the text from Wire.
class SimBus : public ::testing::Test {
  protected:
    // The order matters: the master needs the finished bench, and the transcript starts last, so
    // it holds just the traffic the test itself causes.
    void Build(std::vector<DeviceConfig> devices) {
        BenchConfig config;
        config.devices = std::move(devices);
        bench = std::make_unique<Bench>(config, &clock);
        master = std::make_unique<test::TestMaster>(*bench, clock);
        transcript = &bench->StartTranscript();
    }
    // Clears the transcript after copying it, so an expectation covers the traffic since the
    // previous call and must count the probes and reads made in between.
    std::string Wire() {
        std::string text = transcript->Text();
        transcript->Clear();
        return text;
    }
    // Overrides the device's own write time in every case. Tests that write and then go straight
    // on to the next transfer pass 0, so that no write cycle refuses it.
    static DeviceConfig Chip(const char* type, std::uint8_t adr, int writeTimeMs = 5) {
        DeviceConfig d = MakeDevice(type, adr);
        d.writeTimeMs = writeTimeMs;
        return d;
    }

    // Declared before the bench and the master, which are both handed this clock; members are
    // destroyed in reverse order, so it outlives them.
    ManualBenchClock clock{1000000};
    std::unique_ptr<Bench> bench;
    std::unique_ptr<test::TestMaster> master;
    BusTranscript* transcript = nullptr;
};

// Shows the notation the other tests rely on: S and Sr for start and repeated start, P for stop, +
// for an acknowledged byte and - for a refused one. The 34- is the master refusing the last byte
// it wants, which ends the read.
TEST_F(SimBus, TranscriptShowsStartsStopsBytesAndAcknowledges) {
    Build({Chip("24C02", 0xA0)});
    bench->EepromAt(0xA0)->MutableMemory()[0] = 0x12;
    bench->EepromAt(0xA0)->MutableMemory()[1] = 0x34;
    EXPECT_EQ(master->ReadAt(0xA0, {0x00}, 2), (Bytes{0x12, 0x34}));
    EXPECT_EQ(Wire(), "S A0+ 00+ Sr A1+ 12+ 34- P");
    EXPECT_FALSE(master->Probe(0xB0));
    EXPECT_EQ(Wire(), "S B0- P");

    // A start in the middle of a byte, and a stop right after eight bits.
    master->Start();
    master->SdaHigh();
    // Three complete clocks make no byte and are logged as ?3. The rise of SCL that the following
    // repeated start needs is not counted as a fourth bit.
    for (int i = 0; i < 3; ++i) {
        master->SclHigh();
        master->SclLow();
    }
    master->Start();
    // SDA stays low for eight clocks, which gives the byte 00. The stop comes in place of the
    // acknowledge clock, so the byte is logged as 00?, neither taken nor refused.
    master->SetSda(false);
    master->Wait();
    for (int i = 0; i < 8; ++i) {
        master->SclHigh();
        master->SclLow();
    }
    master->Stop();
    EXPECT_EQ(Wire(), "S ?3 Sr 00? P");
}

// Only real changes are logged, with times counted from zero although the clock starts at another
// value. Driving a line to the level it already has adds no entry, but the time spent on it still
// shows in the gap from 5000 to 20000.
TEST_F(SimBus, RawLogKeepsEveryLineChangeInOrder) {
    Build({});
    BusTranscript& raw = bench->StartTranscript(true);
    master->Start();
    master->Stop();
    // Start: SDA falls, SCL falls. Stop: SCL and SDA already low, SCL rises, SDA rises.
    EXPECT_EQ(raw.RawText(), "0 SDA 0\n5000 SCL 0\n20000 SCL 1\n25000 SDA 1\n");
    EXPECT_EQ(raw.Text(), "S P");
}

// The new byte can be seen in Memory() right after the stop, while on the bus the chip stays
// silent for the whole write time. The transcript shows the refused ReadAt: the master still sends
// the word address and the repeated start, then gives up with a stop before sending A1.
TEST_F(SimBus, EepromByteWriteThenWriteCycleRefusesEverythingUntilItEnds) {
    Build({Chip("24C02", 0xA0, 3)});
    Eeprom& chip = *bench->EepromAt(0xA0);
    EXPECT_TRUE(master->Write(0xA0, {0x10, 0x55}));
    EXPECT_EQ(chip.Memory()[0x10], 0x55);
    EXPECT_TRUE(chip.Dirty());
    EXPECT_FALSE(master->Probe(0xA0));
    EXPECT_TRUE(master->ReadAt(0xA0, {0x10}, 1).empty());
    EXPECT_EQ(Wire(), "S A0+ 10+ 55+ P S A0- P S A0- 10- Sr P");

    // A master without delays puts every edge of a transfer at one instant, so the write
    // cycle's end can be hit to the nanosecond.
    test::TestMaster instant(*bench, clock, platform::kPhilipsStandardMap, 0x378, 0);
    // Lets the first write cycle run out, otherwise the instant master's write would be refused.
    clock.AdvanceMs(3);
    // Taken before the write, yet equal to the time of its stop, because this master lets no time
    // pass. The chip must refuse at 2999999 ns after it and answer at 3000000 ns.
    const std::int64_t stopNs = clock.NowNs();
    EXPECT_TRUE(instant.Write(0xA0, {0x11, 0x66}));
    clock.Set(stopNs + 3000000 - 1);
    EXPECT_FALSE(instant.Probe(0xA0));
    clock.Set(stopNs + 3000000);
    EXPECT_TRUE(instant.Probe(0xA0));
    // Reads both bytes back over the bus in one sequential read, which shows that the second write
    // kept the first one's byte.
    EXPECT_EQ(master->ReadAt(0xA0, {0x10}, 2), (Bytes{0x55, 0x66}));
}

// Uses MakeDevice directly, because Chip would set a write time and hide the default under test.
// The 24C32 takes two word address bytes, so the write is address 0000 and one data byte.
TEST_F(SimBus, EepromWriteTimeDefaultsToFiveMilliseconds) {
    Build({MakeDevice("24C32", 0xA0)});
    test::TestMaster instant(*bench, clock, platform::kPhilipsStandardMap, 0x378, 0);
    const std::int64_t stopNs = clock.NowNs();
    EXPECT_TRUE(instant.Write(0xA0, {0x00, 0x00, 0x01}));
    clock.Set(stopNs + 5000000 - 1);
    EXPECT_FALSE(instant.Probe(0xA0));
    clock.Set(stopNs + 5000000);
    EXPECT_TRUE(instant.Probe(0xA0));
}

// A write transfer with a word address and no data just moves the address counter. The probe right
// after it is answered although the chip has a 5 ms write time.
TEST_F(SimBus, EepromSettingTheAddressAloneStartsNoWriteCycle) {
    Build({Chip("24C02", 0xA0)});
    EXPECT_TRUE(master->Write(0xA0, {0x20}));
    EXPECT_TRUE(master->Probe(0xA0));
    EXPECT_FALSE(bench->EepromAt(0xA0)->Dirty());
    EXPECT_EQ(bench->EepromAt(0xA0)->AddressCounter(), 0x20u);
}

// Data bytes wait in the chip until a stop commits them; a repeated start throws them away. The
// byte 77 meant for 05 must therefore leave no trace in memory.
TEST_F(SimBus, EepromDataFollowedByRepeatedStartIsDropped) {
    Build({Chip("24C02", 0xA0)});
    master->Start();
    master->Send(0xA0);
    master->Send(0x05);
    master->Send(0x77);
    master->Start();
    master->Send(0xA1);
    // FF is expected whether the counter stands at 05 or has moved on to 06, since both cells are
    // still erased. The memory check below is what proves the drop.
    EXPECT_EQ(master->Receive(false), 0xFF);
    master->Stop();
    EXPECT_EQ(bench->EepromAt(0xA0)->Memory()[0x05], 0xFF);
    EXPECT_TRUE(master->Probe(0xA0)); // no write cycle either
}

TEST_F(SimBus, EepromPageWriteRollsOverInsideItsPage) {
    Build({Chip("24C02", 0xA0, 0)});
    EXPECT_TRUE(master->Write(0xA0, {0x06, 1, 2, 3, 4}));
    // A view of the chip's memory, not a copy: the checks after the second write read its result
    // through the same variable.
    auto mem = bench->EepromAt(0xA0)->Memory();
    EXPECT_EQ(mem[0x06], 1);
    EXPECT_EQ(mem[0x07], 2);
    EXPECT_EQ(mem[0x00], 3); // the 8-byte page 00..07 wraps
    EXPECT_EQ(mem[0x01], 4);
    EXPECT_EQ(mem[0x08], 0xFF);
    EXPECT_EQ(mem[0x02], 0xFF);
    // Four bytes from 06 went to 06, 07, 00 and 01, so the counter also stays inside the page and
    // stands at 02.
    EXPECT_EQ(bench->EepromAt(0xA0)->AddressCounter(), 0x02u);

    // More than a page: the later bytes overwrite the earlier ones.
    Bytes bytes{0x30};
    // Ten bytes, 40 to 49, for the page 30..37: the first eight fill it, then 48 and 49 wrap round
    // and replace 40 and 41. 42 to 47 stay, and 38 is not touched.
    for (int i = 0; i < 10; ++i)
        bytes.push_back(static_cast<std::uint8_t>(0x40 + i));
    EXPECT_TRUE(master->Write(0xA0, bytes));
    EXPECT_EQ(mem[0x30], 0x48);
    EXPECT_EQ(mem[0x31], 0x49);
    EXPECT_EQ(mem[0x32], 0x42);
    EXPECT_EQ(mem[0x37], 0x47);
    EXPECT_EQ(mem[0x38], 0xFF);
}

// Each cell holds its own address, so a byte read tells where it came from. The counter wraps from
// FF to 00 and survives the stop: after FE, FF, 00, 01 the next reads go on with 02, 03 and then
// 04 without a word address.
TEST_F(SimBus, EepromSequentialReadWrapsAndCurrentAddressReadContinues) {
    Build({Chip("24C02", 0xA0)});
    auto mem = bench->EepromAt(0xA0)->MutableMemory();
    std::iota(mem.begin(), mem.end(), 0);
    EXPECT_EQ(master->ReadAt(0xA0, {0xFE}, 4), (Bytes{0xFE, 0xFF, 0x00, 0x01}));
    EXPECT_EQ(master->Read(0xA0, 2), (Bytes{0x02, 0x03}));
    EXPECT_EQ(master->Read(0xA0, 1), (Bytes{0x04}));
    EXPECT_EQ(Wire(), "S A0+ FE+ Sr A1+ FE+ FF+ 00+ 01- P S A1+ 02+ 03- P S A1+ 04- P");
}

// One transfer and the one cell it must reach. The bits of adr above the chip's base address
// supply the address bits that do not fit into word.
struct BlockCase {
    const char* type;
    std::uint8_t adr;        // device address used
    std::uint8_t word;       // word address byte
    std::uint32_t memoryAdr; // where the byte lands
};

// GoogleTest finds this by its name and signature when it prints a parameter. The casts to int
// make the two bytes print as numbers; a uint8_t would go out as a character.
void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.type << " at " << int(c.adr) << ", word " << int(c.word);
}

class SimEepromBlocks : public SimBus, public ::testing::WithParamInterface<BlockCase> {};

// The chip is set up at A0 but addressed at the case's own address. Scanning the whole memory
// catches a byte that lands in a wrong block or in two places, and the read back proves that reads
// decode the address the same way.
TEST_P(SimEepromBlocks, BlockBitsOfTheDeviceAddressSelectTheUpperAddressBits) {
    const BlockCase& c = GetParam();
    Build({Chip(c.type, 0xA0, 0)});
    ASSERT_TRUE(master->Write(c.adr, {c.word, 0x5A}));
    const Eeprom& chip = *bench->EepromAt(0xA0);
    for (std::uint32_t i = 0; i < chip.Size(); ++i) {
        ASSERT_EQ(chip.Memory()[i], i == c.memoryAdr ? 0x5A : 0xFF) << "at " << i;
    }
    EXPECT_EQ(master->ReadAt(c.adr, {c.word}, 1), (Bytes{0x5A}));
}

// A6 on a 24C08 is A0 plus 6, block 3, so word 20 lands at 320; A8 on a 24C16 is block 4, so word
// 01 lands at 401. The 24C01 drops the top bit of its word address: 85 becomes 05.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimEepromBlocks,
    ::testing::Values(BlockCase{"24C01", 0xA0, 0x85, 0x05}, // 7-bit word address
                      BlockCase{"24C02", 0xA0, 0x85, 0x85}, BlockCase{"24C04", 0xA2, 0x10, 0x110},
                      BlockCase{"24C08", 0xA6, 0x20, 0x320}, BlockCase{"24C16", 0xAE, 0xFF, 0x7FF},
                      BlockCase{"24C16", 0xA8, 0x01, 0x401}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores and must differ within the
        // suite. The type alone would clash for the two 24C16 cases; with the decimal address they
        // end in 174 and 168.
        return std::string(info.param.type) + "_at_" + std::to_string(info.param.adr);
    });

TEST_F(SimBus, BlockedEepromsAnswerExactlyTheirAddresses) {
    Build({Chip("24C04", 0xA0), Chip("24C08", 0xA8)});
    std::string answered;
    // The counter is an int because a uint8_t would wrap from FE to 00 and the loop would not end.
    // The step of 2 keeps the read/write bit clear.
    for (int adr = 0x00; adr <= 0xFE; adr += 2) {
        if (master->Probe(static_cast<std::uint8_t>(adr))) answered += std::to_string(adr) + " ";
    }
    // The 24C04 takes two addresses and the 24C08 four, one per 256-byte block; A4 and A6 between
    // them stay silent.
    EXPECT_EQ(answered, "160 162 168 170 172 174 "); // A0 A2, A8 AA AC AE
}

// 9234 without bit 15 is 1234, so writing to 9234 and reading from 1234 must meet the same cell.
// FFFF likewise means 7FFF, the last byte.
TEST_F(SimBus, SixteenBitWordAddressIgnoresUnusedUpperBits) {
    Build({Chip("24C256", 0xAE, 0)});
    Eeprom& chip = *bench->EepromAt(0xAE);
    EXPECT_TRUE(master->Write(0xAE, {0x92, 0x34, 0xAB, 0xCD})); // bit 15 is beyond 32K
    EXPECT_EQ(chip.Memory()[0x1234], 0xAB);
    EXPECT_EQ(chip.Memory()[0x1235], 0xCD);
    EXPECT_EQ(master->ReadAt(0xAE, {0x12, 0x34}, 2), (Bytes{0xAB, 0xCD}));
    // The last byte, then the wrap to 0000.
    chip.MutableMemory()[0x7FFF] = 0x11;
    chip.MutableMemory()[0x0000] = 0x22;
    EXPECT_EQ(master->ReadAt(0xAE, {0xFF, 0xFF}, 2), (Bytes{0x11, 0x22}));
    EXPECT_EQ(Wire(), "S AE+ 92+ 34+ AB+ CD+ P S AE+ 12+ 34+ Sr AF+ AB+ CD- P "
                      "S AE+ FF+ FF+ Sr AF+ 11+ 22- P");
}

// The chip answers at A4 and A6, and bit 1 of the device address becomes bit 16 of the memory
// address: A6 with 12 FF is 112FF. The next byte rolls over to 11200, the start of the same page,
// and the lower half's 012FF stays erased.
TEST_F(SimBus, The24C1024TakesBit16InItsDeviceAddressRollsOverItsPageAndWraps) {
    Build({Chip("24C1024", 0xA4, 0)});
    Eeprom& chip = *bench->EepromAt(0xA4);
    EXPECT_EQ(chip.Size(), 131072u);
    // A6 is the upper 64 KB; a write past the 256-byte page's end rolls over to its start.
    EXPECT_TRUE(master->Write(0xA6, {0x12, 0xFF, 0xAB, 0xCD}));
    EXPECT_EQ(chip.Memory()[0x112FF], 0xAB);
    EXPECT_EQ(chip.Memory()[0x11200], 0xCD);
    EXPECT_EQ(chip.Memory()[0x012FF], 0xFF);
    // The last byte, then the wrap to 00000.
    chip.MutableMemory()[0x1FFFF] = 0x11;
    chip.MutableMemory()[0x00000] = 0x22;
    // A sequential read, unlike a page write, runs on through the whole chip: after 1FFFF it goes
    // to 00000, although that lies in the half addressed by A4.
    EXPECT_EQ(master->ReadAt(0xA6, {0xFF, 0xFF}, 2), (Bytes{0x11, 0x22}));
    EXPECT_FALSE(master->Probe(0xA0));
    EXPECT_FALSE(master->Probe(0xA8));
}

// The master cannot tell from the acknowledges that nothing was stored; only the memory and the
// dirty flag show it.
TEST_F(SimBus, AWriteProtectedEepromAcknowledgesButStoresNothing) {
    DeviceConfig device = Chip("24C02", 0xA0, 0);
    device.writeProtected = true;
    Build({device});
    EXPECT_TRUE(master->Write(0xA0, {0x10, 0x01, 0x02}));
    EXPECT_EQ(Wire(), "S A0+ 10+ 01+ 02+ P");
    EXPECT_EQ(bench->EepromAt(0xA0)->Memory()[0x10], 0xFF);
    EXPECT_FALSE(bench->EepromAt(0xA0)->Dirty());
    EXPECT_TRUE(master->Probe(0xA0)); // no write cycle started
    EXPECT_EQ(bench->EepromAt(0xA0)->Describe(), "24C02 at A0 (WP)");
}

TEST_F(SimBus, AProtectedAreaRefusesItsDataBytesAndStoresNoneOfThem) {
    DeviceConfig device = Chip("24C02", 0xA0, 0);
    // The first protected memory address. A transfer that crosses it is cut, not cancelled: the
    // bytes taken before it are still stored at the stop, although Write reports failure.
    device.nakFrom = 0x12;
    Build({device});
    Eeprom& chip = *bench->EepromAt(0xA0);
    // The word address and the bytes for 10 and 11 are taken; those for 12 and 13 are not.
    EXPECT_FALSE(master->Write(0xA0, {0x10, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(Wire(), "S A0+ 10+ 01+ 02+ 03- 04- P");
    EXPECT_EQ(chip.Memory()[0x10], 0x01);
    EXPECT_EQ(chip.Memory()[0x11], 0x02);
    EXPECT_EQ(chip.Memory()[0x12], 0xFF);
    EXPECT_EQ(chip.Memory()[0x13], 0xFF);
    // Wholly inside the area: nothing stored, and no write cycle keeps the chip busy.
    EXPECT_FALSE(master->Write(0xA0, {0xF0, 0x55}));
    EXPECT_EQ(chip.Memory()[0xF0], 0xFF);
    EXPECT_TRUE(master->Probe(0xA0));
    // Reads are not protected.
    chip.MutableMemory()[0x20] = 0x42;
    EXPECT_EQ(master->ReadAt(0xA0, {0x20}, 1), (Bytes{0x42}));
    EXPECT_EQ(chip.Describe(), "24C02 at A0 (refuses data from 0012)");
}

// A read returns the latch ANDed with the levels put on the pins, so a latch bit at 0 pulls its
// pin low. With pins F5, latch FF gives F5 and latch 0F gives 05; with pins FF, latch 0F gives 0F.
TEST_F(SimBus, Pcf8574ReadsLatchAndPinsAndWritesTheLatch) {
    DeviceConfig expander = MakeDevice(kPcf8574Type, 0x4E);
    expander.pins = 0xF5;
    Build({expander});
    EXPECT_EQ(master->Read(0x4E, 1), (Bytes{0xF5})); // latches power up high
    EXPECT_TRUE(master->Write(0x4E, {0x0F}));
    EXPECT_EQ(bench->ExpanderAt(0x4E)->Latch(), 0x0F);
    EXPECT_EQ(master->Read(0x4E, 2), (Bytes{0x05, 0x05}));
    bench->ExpanderAt(0x4E)->SetPins(0xFF);
    EXPECT_EQ(master->Read(0x4E, 1), (Bytes{0x0F}));
    EXPECT_FALSE(master->Probe(0x4C));
}

// A temperature in steps of half a degree and the two register bytes, high byte first, that must
// come back for it.
struct TemperatureCase {
    const char* name;
    int halfDegrees;
    Bytes bytes;
};

void PrintTo(const TemperatureCase& c, std::ostream* os) {
    *os << c.name;
}

class SimLm75 : public SimBus, public ::testing::WithParamInterface<TemperatureCase> {};

// The nine-bit value fills the upper bits of 16, so the register is the half degrees times 128: 50
// gives 1900, and -1 gives FF80.
TEST_P(SimLm75, TemperatureIsNineBitTwosComplementLeftAligned) {
    DeviceConfig sensor = MakeDevice(kLm75Type, 0x92);
    sensor.tempHalfDegrees = GetParam().halfDegrees;
    Build({sensor});
    EXPECT_EQ(master->ReadAt(0x92, {0x00}, 2), GetParam().bytes);
    // No pointer byte this time: the pointer is still on the temperature, and reading past the
    // register's two bytes starts it again.
    EXPECT_EQ(master->Read(0x92, 4), (Bytes{GetParam().bytes[0], GetParam().bytes[1],
                                            GetParam().bytes[0], GetParam().bytes[1]}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SimLm75,
                         ::testing::Values(TemperatureCase{"Plus25", 50, {0x19, 0x00}},
                                           TemperatureCase{"Plus125", 250, {0x7D, 0x00}},
                                           TemperatureCase{"PlusHalf", 1, {0x00, 0x80}},
                                           TemperatureCase{"Zero", 0, {0x00, 0x00}},
                                           TemperatureCase{"MinusHalf", -1, {0xFF, 0x80}},
                                           TemperatureCase{"Minus25", -50, {0xE7, 0x00}},
                                           TemperatureCase{"Minus55", -110, {0xC9, 0x00}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first byte of a write sets the pointer, which stays for later reads; bytes after it go to
// the chosen register.
TEST_F(SimBus, Lm75PointerSelectsConfigurationAndLimits) {
    Build({MakeDevice(kLm75Type, 0x90)});
    EXPECT_EQ(master->ReadAt(0x90, {0x03}, 2), (Bytes{0x50, 0x00})); // TOS 80 degC
    EXPECT_EQ(master->ReadAt(0x90, {0x02}, 2), (Bytes{0x4B, 0x00})); // THYST 75 degC
    EXPECT_TRUE(master->Write(0x90, {0x03, 0x3C, 0x80}));            // TOS 60.5 degC
    // RegisterValue counts half degrees: 60.5 degrees is 121, sent as 3C80, which is 121 times
    // 128.
    EXPECT_EQ(bench->SensorAt(0x90)->RegisterValue(Lm75::kOvertemp), 121);
    EXPECT_EQ(master->Read(0x90, 2), (Bytes{0x3C, 0x80})); // the pointer stays on TOS
    EXPECT_TRUE(master->Write(0x90, {0x01, 0x02}));
    // The configuration register is one byte wide, so a two-byte read gives it twice.
    EXPECT_EQ(master->Read(0x90, 2), (Bytes{0x02, 0x02}));
    // The write is acknowledged all the same; the read after it must still give 1900, 25 degrees.
    EXPECT_TRUE(master->Write(0x90, {0x00, 0x7F, 0x00})); // temperature is read-only
    EXPECT_EQ(master->Read(0x90, 2), (Bytes{0x19, 0x00}));
}

// The first byte's hold is checked to the nanosecond by moving the clock by hand, so that byte is
// sent bit by bit; the later holds are left to the master, which waits them out.
TEST_F(SimBus, StretcherHoldsSclAfterEachByteUntilItsTimeHasPassed) {
    DeviceConfig slow = MakeDevice(kStretchType, 0x20);
    slow.holdUs = 100;
    Build({slow});
    Stretcher& device = *bench->StretcherAt(0x20);
    master->Start();
    EXPECT_TRUE(master->Send(0x20));
    // The address's acknowledge clock has just fallen: SCL is held from then on.
    const std::int64_t heldAt = clock.NowNs() - 5000;
    EXPECT_TRUE(device.HoldingScl());

    // The first bit of the next byte (0x5A: a 0) meets the held clock; polling does not end
    // the hold early, the bench clock does.
    master->SetSda(false);
    // Lets go of SCL, but the line stays low as long as the device pulls it down.
    master->SetScl(true);
    clock.Set(heldAt + 100000 - 1);
    EXPECT_FALSE(master->SampleScl());
    EXPECT_FALSE(bench->Scl());
    EXPECT_FALSE(master->SampleScl());
    clock.Set(heldAt + 100000);
    EXPECT_TRUE(master->SampleScl());
    EXPECT_TRUE(bench->Scl());
    EXPECT_FALSE(device.HoldingScl());
    master->Wait();
    master->SclLow();
    // Bit 7 went out above by hand, so the loop sends the remaining seven.
    for (int bit = 6; bit >= 0; --bit) {
        master->SetSda(((0x5A >> bit) & 1) != 0);
        master->Wait();
        master->SclHigh();
        master->SclLow();
    }
    // SDA must be released before the ninth clock, or the master's own low level would look like
    // an acknowledge.
    master->SdaHigh();
    master->SclHigh();
    EXPECT_FALSE(master->SampleSda()); // acknowledged
    master->SclLow();

    // The repeated start's clock waits out the next hold.
    const std::int64_t before = clock.NowNs();
    master->Start();
    // A lower bound, because the start's own waits count too.
    EXPECT_GE(clock.NowNs() - before, 100000);
    EXPECT_TRUE(master->Send(0x21));
    EXPECT_EQ(master->Receive(false), 0x5A);
    master->Stop();
    // One hold for each of the four bytes: 20, 5A, 21 and the 5A read back, which counts although
    // the master refused it.
    EXPECT_EQ(device.StretchCount(), 4);
    EXPECT_EQ(Wire(), "S 20+ 5A+ Sr 21+ 5A- P");
}

} // namespace
} // namespace kestrin::sim
