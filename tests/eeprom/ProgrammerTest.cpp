// The programmer on the bench: bytes land where they belong across pages and blocks, verify
// catches what the chip did not keep, and every failure says how far the job got.
#include "eeprom/Programmer.h"
#include "eeprom/JobText.h"
#include "platform/Conversion.h"

#include "support/EepromBench.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kestrin::eeprom {
namespace {

using testing::EepromBench;

// Drives a Programmer against simulated EEPROMs and compares its JobReport and the text made from
// it with what the simulated chip holds. A test builds a bench, creates the Programmer on the
// bench's driver and poll ticks, then runs Write, Fill, Read or Verify. Some tests also look at
// the transfers: rig.Wire() returns the log since its last call, so it is called once beforehand
// to drop what came earlier. Untouched memory reads 0xFF, which is why the generated data leaves
// that value out.
std::vector<std::uint8_t> Data(std::uint32_t length, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(length);
    for (auto& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
        if (b == 0xFF) b = 0x5A; // never the erased value, so a lost byte shows
    }
    return bytes;
}

// Puts a single chip on the bench. The defaults are a writable chip that needs 5 ms for a write,
// and the failure tests change one or the other.
sim::BenchConfig BenchWith(const char* type, std::uint8_t adr, bool writeProtected = false,
                           std::int32_t writeTimeMs = 5) {
    sim::BenchConfig config;
    sim::DeviceConfig device = sim::MakeDevice(type, adr);
    device.writeProtected = writeProtected;
    device.writeTimeMs = writeTimeMs;
    config.devices = {device};
    return config;
}

struct RangeCase {
    const char* name;
    const char* chip;
    std::uint32_t start;
    std::uint32_t length;
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name << ": " << c.chip << " from " << c.start << " for " << c.length;
}

class WriteOnBench : public ::testing::TestWithParam<RangeCase> {};

TEST_P(WriteOnBench, EveryByteLandsWhereItBelongsAndNothingElseChanges) {
    const RangeCase& c = GetParam();
    EepromBench rig(BenchWith(c.chip, 0xA0));
    const chips::ChipInfo& chip = *chips::FindChip(c.chip);
    Programmer programmer(*rig.driver, rig.pollTicks, chip, 0xA0);
    // Seeding with the start address gives the rows different data while each row stays
    // repeatable.
    const auto data = Data(c.length, c.start + 1);

    // Whole marks the full range as given, so done must equal the length.
    const JobReport write = programmer.Write(ChipRange::Whole(c.start, data));
    ASSERT_EQ(write.outcome, JobOutcome::Done) << DescribeJob(chip, write, "written");
    EXPECT_EQ(write.done, c.length);

    // A write that ran over a page boundary would have rolled over inside the page and put
    // the tail over the page's first bytes.
    const auto memory = rig.Eeprom(0xA0).Memory();
    // Covers the whole chip, not just the range, so a byte that landed outside it fails too.
    for (std::uint32_t a = 0; a < chip.size; ++a) {
        const bool inside = a >= c.start && a < c.start + c.length;
        ASSERT_EQ(memory[a], inside ? data[a - c.start] : 0xFF) << "address " << std::hex << a;
    }

    std::vector<std::uint8_t> back(c.length);
    const JobReport read = programmer.Read(c.start, back);
    ASSERT_EQ(read.outcome, JobOutcome::Done);
    EXPECT_EQ(back, data);
    const JobReport verify = programmer.Verify(ChipRange::Whole(c.start, data));
    EXPECT_EQ(verify.outcome, JobOutcome::Done);
    EXPECT_EQ(verify.differences, 0u);
}

// With 8-byte pages, 5 to 17 on the 24C02 splits into 5..7, 8..15 and 16..17. On the 24C16, 0xF8
// to 0x207 crosses two block boundaries, 0x100 and 0x200. On the 24C1024, 0xFFF0 to 0x1010F
// crosses 0x10000, where the address no longer fits in 16 bits.
INSTANTIATE_TEST_SUITE_P(Chips, WriteOnBench,
                         ::testing::Values(RangeCase{"UnalignedBothEnds24C02", "24C02", 5, 13},
                                           RangeCase{"WholeChip24C01", "24C01", 0, 128},
                                           RangeCase{"AcrossBlocks24C16", "24C16", 0xF8, 0x110},
                                           RangeCase{"AcrossPages24C256", "24C256", 0x1030, 100},
                                           RangeCase{"LastByte24C256", "24C256", 0x7FFF, 1},
                                           RangeCase{"AcrossTheBlockBit24C1024", "24C1024", 0xFFF0,
                                                     0x120}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriteOnBench, OnePageWritePerPageThenPollsUntilTheChipAnswers) {
    EepromBench rig(BenchWith("24C02", 0xA0));
    Programmer programmer(*rig.driver, rig.pollTicks, *chips::FindChip("24C02"), 0xA0);
    // Drops what the log holds so far, because the first check below expects the write at position
    // 0.
    rig.Wire();
    ASSERT_TRUE(programmer.Write(ChipRange::Whole(6, {1, 2, 3, 4})).Completed());
    const std::string wire = rig.Wire();
    // Two pages: 06..07 and 08..09, each one write, each followed by polls until an acknowledge.
    EXPECT_EQ(wire.find(testing::kCheck + "S A0+ 06+ 01+ 02+ P " + testing::kCheck + "S A0- P"), 0u)
        << wire;
    EXPECT_NE(wire.find("S A0+ 08+ 03+ 04+ P"), std::string::npos) << wire;
    // This text matches an acknowledged poll, one for each of the two pages. A page write does not
    // match, as its word address follows A0+ where the poll has its stop.
    EXPECT_EQ(testing::Count(wire, "S A0+ P"), 2) << wire;
}

TEST(WriteOnBench, GapsOfAnImageAreLeftAsTheyAre) {
    EepromBench rig(BenchWith("24C02", 0xA0));
    Programmer programmer(*rig.driver, rig.pollTicks, *chips::FindChip("24C02"), 0xA0);
    // A value that is neither erased nor in the range, so both a write and an erase of the gap
    // would show.
    rig.Eeprom(0xA0).MutableMemory()[0x12] = 0x77;
    ChipRange range{0x10, std::vector<std::uint8_t>(8, 0x11), std::vector<bool>(8, true)};
    // Index 2 is address 0x12. Its byte in the range is still 0x11, so a writer that ignored the
    // flag would overwrite the 0x77.
    range.given[2] = false;
    const JobReport write = programmer.Write(range);
    ASSERT_TRUE(write.Completed());
    // The count covers given bytes only: 8 less the gap.
    EXPECT_EQ(write.done, 7u);
    EXPECT_EQ(rig.Eeprom(0xA0).Memory()[0x12], 0x77);
    EXPECT_EQ(rig.Eeprom(0xA0).Memory()[0x13], 0x11);
    // Verify skips the gap as well; otherwise 0x77 against 0x11 would count as a difference.
    EXPECT_EQ(programmer.Verify(range).differences, 0u);
}

TEST(VerifyOnBench, FindsAByteChangedBehindTheProgrammersBack) {
    EepromBench rig; // the default bench: its 24C256 at AE
    const chips::ChipInfo& chip = *chips::FindChip("24C256");
    Programmer programmer(*rig.driver, rig.pollTicks, chip, 0xAE);
    const ChipRange range = ChipRange::Whole(0x200, Data(1000, 9));
    ASSERT_TRUE(programmer.Write(range).Completed());
    // Flipping one bit makes the byte differ whatever the data was. The range runs from 0x200 to
    // 0x5E7, so 0x345 is inside it.
    rig.Eeprom(0xAE).MutableMemory()[0x345] ^= 0x10;

    const JobReport verify = programmer.Verify(range);
    EXPECT_EQ(verify.outcome, JobOutcome::Done);
    EXPECT_EQ(verify.differences, 1u);
    // The index counts from the range's start: 0x345 - 0x200 = 0x145.
    const std::uint8_t wanted = range.bytes[0x145];
    ASSERT_EQ(verify.firstDifferences.size(), 1u);
    EXPECT_EQ(verify.firstDifferences[0],
              (Difference{0x345, wanted, static_cast<std::uint8_t>(wanted ^ 0x10)}));
    // The second write puts the changed byte right again, but verify was taken before it and still
    // reports the difference. The two hex digits are built from wanted because that byte comes
    // from the generator.
    EXPECT_EQ(DescribeWriteAndVerify(chip, programmer.Write(range), verify),
              "1000 bytes written, verify: 1 of 1000 bytes differs: 0345 wanted " +
                  std::string(1, "0123456789ABCDEF"[wanted >> 4]) +
                  std::string(1, "0123456789ABCDEF"[wanted & 15]) + " read " +
                  std::string(1, "0123456789ABCDEF"[(wanted ^ 0x10) >> 4]) +
                  std::string(1, "0123456789ABCDEF"[(wanted ^ 0x10) & 15]));
}

TEST(VerifyOnBench, CatchesAWriteProtectedChip) {
    EepromBench rig(BenchWith("24C64", 0xA0, /*writeProtected=*/true));
    const chips::ChipInfo& chip = *chips::FindChip("24C64");
    Programmer programmer(*rig.driver, rig.pollTicks, chip, 0xA0);
    const ChipRange range = ChipRange::Whole(0, Data(100, 4));
    // The chip acknowledges everything, so the write itself cannot tell.
    ASSERT_EQ(programmer.Write(range).outcome, JobOutcome::Done);
    const JobReport verify = programmer.Verify(range);
    // The data holds no 0xFF, so each of the 100 bytes differs from the erased chip. The list is
    // cut off at kListedDifferences while the count goes on.
    EXPECT_EQ(verify.differences, 100u);
    EXPECT_EQ(verify.firstDifferences.size(), kListedDifferences);
    EXPECT_EQ(verify.firstDifferences[0].read, 0xFF);
    EXPECT_EQ(rig.Eeprom(0xA0).Dirty(), false);
}

struct FailureCase {
    const char* name;
    // The address the Programmer talks to. The chip itself stays at A0, so A4 reaches nothing.
    std::uint8_t deviceAdr;
    bool sdaLow;
    // 1000 ms is longer than the 500 ms the Programmer waits for a page; the other rows keep the
    // usual 5.
    std::int32_t writeTimeMs;
    const char* writeText;
    const char* readText;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FailsOnBench : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailsOnBench, IsAnErrorNamingTheAddressAndHowFarItGot) {
    const FailureCase& c = GetParam();
    EepromBench rig(BenchWith("24C02", 0xA0, false, c.writeTimeMs));
    rig.bench->SetSdaLowFault(c.sdaLow);
    const chips::ChipInfo& chip = *chips::FindChip("24C02");
    Programmer programmer(*rig.driver, rig.pollTicks, chip, c.deviceAdr);

    const JobReport write = programmer.Fill(0x20, 16, 0x00);
    EXPECT_FALSE(write.Completed());
    EXPECT_EQ(DescribeJob(chip, write, "written"), c.writeText);

    // Comes to 224 bytes, the rest of a 256-byte chip from 0x20 on.
    std::vector<std::uint8_t> out(300 - 0x20 - 44, 0x42);
    // Runs on the same bench straight after the failed write, so its text depends on the state
    // that the write left.
    const JobReport read = programmer.Read(0x20, out);
    EXPECT_FALSE(read.Completed());
    EXPECT_EQ(DescribeJob(chip, read, "read"), c.readText);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailsOnBench,
    ::testing::Values(
        FailureCase{"NoDevice", 0xA4, false, 5, "no answer from A4 at 0020: 0 of 16 bytes written",
                    "no answer from A4 at 0020: 0 of 224 bytes read"},
        FailureCase{"SdaHeldLow", 0xA0, true, 5,
                    "bus check failed (SDA low) at 0020: 0 of 16 bytes written",
                    "bus check failed (SDA low) at 0020: 0 of 224 bytes read"},
        // The read runs after the write has timed out and the chip is idle again.
        FailureCase{"WriteNeverCompletes", 0xA0, false, 1000,
                    "the chip at A0 did not finish writing 0020 within 500 ms: 0 of 16 bytes "
                    "written",
                    "no answer from A0 at 0020: 0 of 224 bytes read"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    const char* chip;
    // First address whose data byte is not acknowledged. It must lie inside the range, since the
    // test takes nakFrom - start as the number of bytes written.
    std::uint32_t nakFrom;
    std::uint32_t start;
    std::uint32_t length;
    const char* text;
    const char* refusedWrite; ///< the write that meets the refusal, up to its word address
    std::uint32_t writes;     ///< page writes sent, the refused one included
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name << ": " << c.chip << " refusing from " << c.nakFrom;
}

/// The transfers on the wire that are not bus checks or acknowledge polls.
std::vector<std::string> Writes(const std::string& wire) {
    std::vector<std::string> writes;
    std::size_t at = 0;
    while (at < wire.size()) {
        std::size_t end = wire.find(" P", at);
        // A last piece without a stop is dropped.
        if (end == std::string::npos) break;
        const std::string transfer = wire.substr(at, end + 2 - at);
        // Steps over the space and P of the stop and over the space between transfers.
        at = end + 3;
        // An address with nothing but a stop, such as "S A0+ P", has 7 characters. A page write
        // also carries a word address and is longer.
        if (transfer == "S P" || transfer.size() <= 7) continue; // "S A0+ P", "S A0- P"
        writes.push_back(transfer);
    }
    return writes;
}

class RefusedOnBench : public ::testing::TestWithParam<RefusalCase> {};

// A chip that does not acknowledge a data byte has not taken it: the page write ends there
// with a stop, the job ends with the device and the byte, and counts only what went before.
TEST_P(RefusedOnBench, EndsTheJobAtTheRefusedByte) {
    const RefusalCase& c = GetParam();
    // The refusal is set in the configuration before the bench is built, because the bench takes
    // the configuration over.
    sim::BenchConfig config = BenchWith(c.chip, 0xA0);
    config.devices[0].nakFrom = c.nakFrom;
    EepromBench rig(std::move(config));
    const chips::ChipInfo& chip = *chips::FindChip(c.chip);
    Programmer programmer(*rig.driver, rig.pollTicks, chip, 0xA0);
    const auto data = Data(c.length, 7);
    rig.Wire();

    const JobReport write = programmer.Write(ChipRange::Whole(c.start, data));
    EXPECT_EQ(write.outcome, JobOutcome::DataRefused);
    EXPECT_EQ(DescribeJob(chip, write, "written"), c.text);
    // The refused byte is not counted: from 0x80 with the refusal at 0x83, 3 bytes are done.
    EXPECT_EQ(write.done, c.nakFrom - c.start);

    const std::vector<std::string> writes = Writes(rig.Wire());
    ASSERT_EQ(writes.size(), c.writes) << ::testing::PrintToString(writes);
    // The last write sends the page's bytes up to the refused one, and not one more.
    std::string wanted = c.refusedWrite;
    // Clears the low address bits, which works because page sizes are powers of two. On the 24C256
    // with pages of 64, 0x1050 gives 0x1040.
    const std::uint32_t pageStart = c.nakFrom & ~(chip.pageSize - 1u);
    // A job can start in the middle of a page, so the later of the two addresses is the first byte
    // sent. At a page start, as with 0x80, the loop runs once, for the refused byte.
    for (std::uint32_t a = std::max(c.start, pageStart); a <= c.nakFrom; ++a) {
        wanted += " " + platform::UpperHex(data[a - c.start], 2) + (a < c.nakFrom ? "+" : "-");
    }
    // The stop directly after the refused byte shows that the rest of the page was not sent.
    EXPECT_EQ(writes.back(), wanted + " P");

    const auto memory = rig.Eeprom(0xA0).Memory();
    for (std::uint32_t a = 0; a < chip.size; ++a) {
        // Bytes of the refused page that came before the refusal are stored, so the limit is
        // nakFrom and not the start of its page.
        const bool taken = a >= c.start && a < c.nakFrom;
        ASSERT_EQ(memory[a], taken ? data[a - c.start] : 0xFF) << "address " << std::hex << a;
    }
}

// For the first row, 0x70 to 0x8F in pages of 8 gives whole pages at 70 and 78 and the refused one
// at 80, so 3 writes. On the 24C16, address 0x180 is in block 1, which adds 2 to the device
// address and gives A2 with word address 80.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedOnBench,
    ::testing::Values(
        // At a page's first byte: the pages before it are whole.
        RefusalCase{"AtAPageStart", "24C02", 0x80, 0x70, 0x20,
                    "A0 did not acknowledge byte 0080: 16 of 32 bytes written", "S A0+ 80+", 3},
        // Inside a page: the page's bytes before the refusal are taken, the rest not sent.
        RefusalCase{"InsideAPage", "24C02", 0x83, 0x80, 8,
                    "A0 did not acknowledge byte 0083: 3 of 8 bytes written", "S A0+ 80+", 1},
        // In the second block of a 24C16 the device address is that block's.
        RefusalCase{"InASecondBlock", "24C16", 0x180, 0x170, 0x20,
                    "A2 did not acknowledge byte 0180: 16 of 32 bytes written", "S A2+ 80+", 2},
        // Two address bytes, and a page of 64.
        RefusalCase{"SixteenBitAddress", "24C256", 0x1050, 0x1000, 0x80,
                    "A0 did not acknowledge byte 1050: 80 of 128 bytes written", "S A0+ 10+ 40+",
                    2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FailsOnBench, ADeviceThatStopsAnsweringMidwayKeepsWhatWasWritten) {
    EepromBench rig(BenchWith("24C02", 0xA0));
    const chips::ChipInfo& chip = *chips::FindChip("24C02");
    Programmer programmer(*rig.driver, rig.pollTicks, chip, 0xA0);
    int pages = 0;
    // Called after each page of 8. The third call breaks the bus with 24 bytes done, so the fourth
    // page fails. Returning true keeps this apart from a cancel.
    const JobReport write = programmer.Fill(0, 64, 0x00, [&](std::uint32_t) {
        if (++pages == 3) rig.bench->SetSdaLowFault(true); // the adapter loses the bus
        return true;
    });
    EXPECT_EQ(write.outcome, JobOutcome::BusFault);
    EXPECT_EQ(write.done, 24u);
    // An address, not a count; the two agree here because the job starts at 0.
    EXPECT_EQ(write.stoppedAt, 24u);
    EXPECT_EQ(DescribeJob(chip, write, "written"),
              "bus check failed (SDA low) at 0018: 24 of 64 bytes written");
    for (std::uint32_t a = 0; a < 64; ++a)
        EXPECT_EQ(rig.Eeprom(0xA0).Memory()[a], a < 24 ? 0x00 : 0xFF) << a;
}

TEST(CancelOnBench, StopsAfterTheCurrentPageWithChipAndReportInStep) {
    EepromBench rig; // the 24C256 at AE
    const chips::ChipInfo& chip = *chips::FindChip("24C256");
    Programmer programmer(*rig.driver, rig.pollTicks, chip, 0xAE);
    const auto data = Data(1000, 5);
    std::vector<std::uint32_t> seen;
    const JobReport write =
        programmer.Write(ChipRange::Whole(0x120, data), [&](std::uint32_t done) {
            seen.push_back(done);
            // False on the third call. That page is already written, so it counts in done and
            // stays on the chip.
            return seen.size() < 3;
        });
    EXPECT_EQ(write.outcome, JobOutcome::Cancelled);
    // Pages 0120..013F (32 bytes), 0140..017F and 0180..01BF: 160 bytes, then the stop.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{32, 96, 160}));
    EXPECT_EQ(write.done, 160u);
    // The first address not written: 0x120 + 160 = 0x1C0.
    EXPECT_EQ(write.stoppedAt, 0x1C0u);
    EXPECT_EQ(DescribeJob(chip, write, "written"), "stopped at 01C0: 160 of 1000 bytes written");
    const auto memory = rig.Eeprom(0xAE).Memory();
    // Begins below the range and goes past its planned end at 0x507, so stray writes on either
    // side would show.
    for (std::uint32_t a = 0x100; a < 0x600; ++a) {
        const bool written = a >= 0x120 && a < 0x1C0;
        ASSERT_EQ(memory[a], written ? data[a - 0x120] : 0xFF) << std::hex << a;
    }

    std::vector<std::uint8_t> out(1000, 0);
    int chunks = 0;
    // Reading goes in chunks that end on 256-byte boundaries, so the first is shorter: 0x120 to
    // 0x1FF is 224 bytes. The second call cancels after 0x2FF.
    const JobReport read = programmer.Read(0x120, out, [&](std::uint32_t) { return ++chunks < 2; });
    EXPECT_EQ(read.outcome, JobOutcome::Cancelled);
    EXPECT_EQ(read.done, 224u + 256u); // 0120..01FF, then 0200..02FF
    EXPECT_EQ(DescribeJob(chip, read, "read"), "stopped at 0300: 480 of 1000 bytes read");
}

TEST(RangeOnBench, PastTheChipIsRefusedBeforeAnyTransfer) {
    EepromBench rig;
    Programmer programmer(*rig.driver, rig.pollTicks, *chips::FindChip("24C02"), 0xA0);
    rig.Wire();
    // 0xF0 plus 0x11 is 0x101, one more than the chip's 0x100. A range that does not fit throws
    // instead of coming back as a JobReport.
    EXPECT_THROW(programmer.Fill(0xF0, 0x11, 0), std::out_of_range);
    std::vector<std::uint8_t> out(2);
    EXPECT_THROW(programmer.Read(0xFF, out), std::out_of_range);
    // Not even the bus check was sent, so the range is tested before anything reaches the driver.
    EXPECT_EQ(rig.Wire(), "");
}

} // namespace
} // namespace kestrin::eeprom
