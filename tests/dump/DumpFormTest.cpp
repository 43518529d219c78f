// The dump window on the bench: settings, Read by address type, write-through editing with
// acknowledge polling, Load and Save, the refused texts, and no transfer inside another.
#include "dump/TDumpForm.h"

#include "dump/DumpTexts.h"
#include "platform/Conversion.h"
#include "support/EepromBench.h"
#include "support/FakeMessageService.h"
#include "support/ImageDir.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

namespace kestrin::dump {
namespace {

using testing::Count;
using testing::EepromBench;
using testing::kCheck;

// Builds expected text for both grid cells and wire bytes, which use the same two upper-case
// digits, so one helper serves either comparison.
std::string Hex2(int v) {
    return platform::UpperHex(static_cast<std::uint32_t>(v), 2);
}

class DumpWindow : public ::testing::Test, protected testing::ImageDir {
  protected:
    // Derived fixtures pass another bench configuration here; it has to be complete before rig is
    // built from it.
    explicit DumpWindow(sim::BenchConfig config = sim::DefaultBenchConfig())
        : rig(std::move(config)) {}

    void SetUp() override { Open(); }
    void Open() {
        // The replacement window is built before the assignment destroys the one it replaces, so
        // calling this twice lets the new window read the settings file before the old one writes
        // its own values there.
        form = std::make_unique<TDumpForm>(DumpFormServices{messages, rig.pollTicks}, IniPath());
        form->SetI2C(rig.driver.get());
    }
    /// Destroys the window, which writes its settings.
    void Close() { form.reset(); }

    std::filesystem::path IniPath() const { return Path("kestrin.ini"); }
    // Goes through the widgets as a user would, so the texts are parsed by the button's handler.
    // The final Wire call throws away the traffic of the Read and its paint, leaving callers to
    // see just what they cause afterwards.
    void Read(const char* size, const char* adr, int type) {
        form->SizeEdit->setText(size);
        form->AdrEdit->setText(adr);
        form->SetTypeIndex(type);
        form->ReadBtn->click();
        (void)form->HexGrid1->grab(); // the first paint applies the new range
        rig.Wire();
    }
    // Asks the grid for the position of an address and then for its text. With a device selected
    // this costs a real byte read on the bus, which several tests then look for in the wire text.
    std::string Cell(std::int32_t adr) {
        const dump::Cell cell = form->HexGrid1->Cells().AdrToCell(adr);
        return form->HexGrid1->CellText(cell.col, cell.row);
    }
    /// The single-byte writes in a wire text, in order: (device, word address, value).
    static std::vector<std::string> Writes(const std::string& wire) {
        // Matches an even device byte, one word address and one value, all acknowledged, then a
        // stop. Reads do not match because a repeated start follows the word address, and polls do
        // not match because their stop follows the device byte.
        static const std::regex write(
            "S ([0-9A-F][02468ACE])\\+ ([0-9A-F]{2})\\+ ([0-9A-F]{2})\\+ P");
        std::vector<std::string> found;
        for (auto it = std::sregex_iterator(wire.begin(), wire.end(), write);
             it != std::sregex_iterator(); ++it) {
            found.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
        }
        return found;
    }

    // Members are destroyed in reverse order, so form goes first, while the driver, tick counter
    // and message service it was given still exist. The ImageDir base goes last, which matters
    // because the window writes its settings file when destroyed.
    EepromBench rig;
    testing::FakeMessageService messages;
    std::unique_ptr<TDumpForm> form;
};

TEST_F(DumpWindow, FirstStartShowsDefaultsAndWritesThemAtExit) {
    EXPECT_EQ(form->windowTitle(), "Hex Dump for IIC-EEPROMs ");
    EXPECT_EQ(form->SizeEdit->text(), "128");
    EXPECT_EQ(form->AdrEdit->text(), "A0");
    EXPECT_EQ(form->TypeIndex(), 0);
    // The address box already says A0, but a box's text takes effect only with a Read. Until then
    // the device address is 0xFF, which means no device.
    EXPECT_EQ(form->DeviceAdr(), 0xFF);
    EXPECT_FALSE(std::filesystem::exists(IniPath()));
    Close();
    platform::IniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString("Hexdump", "Size", "?"), "128");
    EXPECT_EQ(ini.ReadString("Hexdump", "Adr", "?"), "A0");
    EXPECT_EQ(ini.ReadString("Hexdump", "Type", "?"), "0");
}

/// A settings file that exists but cannot be read, or nothing where every file can be read.
std::optional<std::filesystem::path> UnreadableFile(const std::filesystem::path& candidate) {
    // The stored 64 differs from the default 128, so a window that managed to read the file would
    // show it. The temporary stream is closed at the end of the statement, before the permissions
    // are removed.
    std::ofstream(candidate) << "[Hexdump]\r\nSize=64\r\n";
    std::filesystem::permissions(candidate, std::filesystem::perms::none);
    // Opening the file is the real test: permission bits alone do not stop a privileged user.
    if (!std::ifstream(candidate)) return candidate;
    // Root reads every file; a write-only kernel setting refuses even root.
    const std::filesystem::path writeOnly = "/proc/sys/vm/compact_memory";
    if (std::filesystem::exists(writeOnly) && !std::ifstream(writeOnly)) return writeOnly;
    return std::nullopt;
}

TEST_F(DumpWindow, UnreadableSettingsFileOpensWithTheDefaultsAndSaysSo) {
    const auto file = UnreadableFile(Path("locked.ini"));
    if (!file) GTEST_SKIP() << "every file can be read here";
    // This second window shares the message service with the fixture's window, so the single
    // message expected below also shows that the fixture's window reported nothing.
    TDumpForm locked(DumpFormServices{messages, rig.pollTicks}, *file);
    EXPECT_EQ(locked.SizeEdit->text(), "128");
    EXPECT_EQ(locked.AdrEdit->text(), "A0");
    EXPECT_EQ(locked.TypeIndex(), 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find(file->string()), std::string::npos)
        << messages.messages[0].text;
    EXPECT_EQ(messages.messages[0].caption, kErrorCaption);
}

TEST_F(DumpWindow, BeforeAnyReadTheGridShowsFFWithoutBusTraffic) {
    // Counting line changes catches any movement of the bus lines, even one that would not form a
    // whole transfer in the wire text.
    const auto changes = rig.bench->LineChangeCount();
    (void)form->HexGrid1->grab();
    // One heading row and two data rows of 16 bytes, so address 31 is the last one shown.
    EXPECT_EQ(form->HexGrid1->RowCount(), 3);
    EXPECT_EQ(Cell(0), "FF");
    EXPECT_EQ(Cell(31), "FF");
    EXPECT_EQ(rig.bench->LineChangeCount(), changes);
}

// Pairs the raw text stored under Type with the index the window must select for it.
struct StoredCase {
    const char* name;
    const char* type;
    int index;
};

void PrintTo(const StoredCase& c, std::ostream* os) {
    const auto shown = [](const char* s) { return s ? s : "(none)"; };
    *os << c.name << ": stored type '" << shown(c.type) << "'";
}

class StoredType : public DumpWindow, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredType, SelectsWithinMinusOneToOne) {
    {
        // The inner scope ends this object before the window opens the same file.
        platform::IniFile ini(IniPath());
        ini.WriteString("Hexdump", "Size", "2048");
        ini.WriteString("Hexdump", "Adr", "AE");
        ini.WriteString("Hexdump", "Type", GetParam().type);
    }
    // SetUp has already opened a window with the defaults. The new one reads the stored values
    // first; only then is the old one destroyed, writing its defaults over them. The check after
    // Close therefore sees what the new window wrote.
    Open();
    EXPECT_EQ(form->SizeEdit->text(), "2048");
    EXPECT_EQ(form->AdrEdit->text(), "AE");
    EXPECT_EQ(form->TypeIndex(), GetParam().index);
    Close();
    // The selected index is written back, not the stored text: a stored 5 comes back as 1. The
    // fallback 99 matches no case, so a missing key would fail.
    EXPECT_EQ(platform::IniFile(IniPath()).ReadInteger("Hexdump", "Type", 99), GetParam().index);
}

// Numbers above 1 become 1 and numbers below -1 become -1, while text that is no number falls back
// to 0. A leading $ marks hexadecimal, so "$1" counts as a number.
INSTANTIATE_TEST_SUITE_P(
    Settings, StoredType,
    ::testing::Values(StoredCase{"Eight", "0", 0}, StoredCase{"Sixteen", "1", 1},
                      StoredCase{"LargerIsSixteen", "5", 1}, StoredCase{"MinusOneIsNone", "-1", -1},
                      StoredCase{"BelowIsNone", "-3", -1}, StoredCase{"UnreadableIsEight", "x1", 0},
                      StoredCase{"HexIsRead", "$1", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DumpWindow, NoTypeSelectedShowsFFWithoutTransfers) {
    // The chip holds 0x12 here, so the FF expected below cannot have come from reading it.
    rig.Eeprom(0xA0).MutableMemory()[0] = 0x12;
    Read("256", "A0", -3);
    EXPECT_EQ(form->TypeIndex(), -1);
    EXPECT_EQ(Cell(0), "FF");
    EXPECT_EQ(rig.Wire(), "");
}

TEST_F(DumpWindow, Read256ShowsThe24C02RowByRow) {
    // This is a view of the simulated chip's memory, not a copy: what is stored through it is what
    // the window reads. Since 7 is odd, the formula gives all 256 addresses different bytes, and a
    // read from the wrong address shows up.
    auto memory = rig.Eeprom(0xA0).MutableMemory();
    for (int i = 0; i < 256; ++i)
        memory[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + 3);
    Read("256", "A0", 0);
    EXPECT_EQ(form->DumpSize(), 256);
    EXPECT_EQ(form->DeviceAdr(), 0xA0);
    const THexGrid& grid = *form->HexGrid1;
    // 256 bytes make 16 rows of 16, plus the heading row.
    EXPECT_EQ(grid.RowCount(), 17);
    for (int row = 1; row <= 16; ++row)
        EXPECT_EQ(grid.CellText(0, row), Hex2((row - 1) * 16));
    // The addresses lie at the edges of rows and of the chip, where an error in the column or row
    // arithmetic would show.
    for (int adr : {0x00, 0x0F, 0x10, 0x7F, 0xF0, 0xFF}) {
        EXPECT_EQ(Cell(adr), Hex2(memory[static_cast<std::size_t>(adr)])) << adr;
        // Each Wire call returns the traffic since the previous one, so exactly one byte read is
        // compared per pass. Address 0x10 holds 16 * 7 + 3 = 0x73 and must give "S A0+ 10+ Sr A1+
        // 73- P" after the check; the last byte read is not acknowledged.
        EXPECT_EQ(rig.Wire(), kCheck + "S A0+ " + Hex2(adr) + "+ Sr A1+ " +
                                  Hex2(memory[static_cast<std::size_t>(adr)]) + "- P");
    }
    // A paint reads each visible byte twice: its hex cell and the text column.
    (void)form->HexGrid1->grab();
    const std::string wire = rig.Wire();
    EXPECT_EQ(Count(wire, "S A0+ 00+ Sr A1+"), 2);
    EXPECT_EQ(Count(wire, "S A0+ 11+ Sr A1+"), 2);
}

TEST_F(DumpWindow, ASizeThatIsNoLongerShownKeepsTheDeviceState) {
    Read("256", "A0", 0);
    // Address FF deselects the device while the valid size 16 still shrinks the grid to addresses
    // 0 to 15. The cell read afterwards must show FF without touching the chip at A0.
    Read("16", "FF", 0);
    EXPECT_EQ(form->DeviceAdr(), 0xFF);
    EXPECT_EQ(form->HexGrid1->HexEndAdr(), 15);
    EXPECT_EQ(Cell(3), "FF");
    EXPECT_EQ(rig.Wire(), "");
}

class DumpWindow24C16 : public DumpWindow {
  protected:
    DumpWindow24C16() : DumpWindow(testing::BenchWith24C16()) {}
};

TEST_F(DumpWindow24C16, BlocksOfA2048ByteReadGoToTheirDeviceAddresses) {
    auto memory = rig.Eeprom(0xA0).MutableMemory();
    // Eight neighbouring addresses share a value, so the 2048 bytes run from 0x00 to 0xFF without
    // wrapping. Each 256-byte block gets its own 32 values; block 1 holds 0x20 to 0x3F, so a read
    // from the wrong block is noticed.
    for (int i = 0; i < 2048; ++i)
        memory[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i >> 3);
    Read("2048", "A0", 0);
    EXPECT_EQ(form->HexGrid1->RowCount(), 129);
    // At this size the row labels have three digits; a 256-byte dump has two.
    EXPECT_EQ(form->HexGrid1->CellText(0, 1), "000");
    EXPECT_EQ(form->HexGrid1->CellText(0, 128), "7F0");
    for (int adr = 0x100; adr <= 0x1FF; ++adr)
        ASSERT_EQ(Cell(adr), Hex2(adr >> 3)) << adr;
    std::string wire = rig.Wire();
    // The upper address bits select the device address, A0 plus twice the block number: 0x100 to
    // 0x1FF go to A2 and 0x700 to 0x7FF to AE. The equal count of "S A" proves that no other block
    // was addressed.
    EXPECT_EQ(Count(wire, "S A2+ "), 256);
    EXPECT_EQ(Count(wire, "S A2+ FF+ Sr A3+"), 1);
    EXPECT_EQ(Count(wire, "S A"), 256);
    for (int adr = 0x700; adr <= 0x7FF; ++adr)
        ASSERT_EQ(Cell(adr), Hex2(adr >> 3)) << adr;
    wire = rig.Wire();
    EXPECT_EQ(Count(wire, "S AE+ "), 256);
    EXPECT_EQ(Count(wire, "S A"), 256);
}

TEST_F(DumpWindow, SixteenBitAddressesOnThe24C256) {
    rig.Eeprom(0xAE).MutableMemory()[0x7FFE] = 0x6B;
    rig.Eeprom(0xAE).MutableMemory()[0x0100] = 0x01;
    Read("32767", "AE", 1);
    // 32767 bytes need 2048 rows, the last one a byte short, plus the heading row.
    EXPECT_EQ(form->HexGrid1->RowCount(), 2049);
    EXPECT_EQ(Cell(0x7FFE), "6B");
    // With type 1 the word address goes out as two bytes, high byte first: 0x7FFE becomes 7F and
    // then FE.
    EXPECT_EQ(rig.Wire(), kCheck + "S AE+ 7F+ FE+ Sr AF+ 6B- P");
    EXPECT_EQ(Cell(0x0100), "01");
    EXPECT_EQ(rig.Wire(), kCheck + "S AE+ 01+ 00+ Sr AF+ 01- P");
    EXPECT_EQ(Cell(0x7FFF), ""); // past the 32767 bytes asked for
}

TEST_F(DumpWindow, TypingWritesEachKeystrokeWithPollingAfterEach) {
    Read("256", "A0", 0);
    form->HexGrid1->SetAdr(0x10);
    // The first key goes to the grid, which opens the editor with that digit already in it; later
    // keys must go to the editor itself.
    QTest::keyClick(form->HexGrid1, Qt::Key_5);
    auto* editor = form->HexGrid1->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "5");
    QTest::keyClick(editor, Qt::Key_5);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    const std::string wire = rig.Wire();
    // One write per key: "5" is written as 05, "55" as 55, and Return writes 55 once more when it
    // closes the editor.
    EXPECT_EQ(Writes(wire), (std::vector<std::string>{"A0 10 05", "A0 10 55", "A0 10 55"}));
    // After each write the device address is probed until the chip answers again.
    static const std::regex writeThenPoll(
        "S A0\\+ 10\\+ ([0-9A-F]{2})\\+ P( S P S A0- P)* S P S A0\\+ P");
    // Any number of refused probes may follow a write, but the run must end with an acknowledged
    // one. Three matches mean that no write was left without its polling.
    const auto polls = std::distance(std::sregex_iterator(wire.begin(), wire.end(), writeThenPoll),
                                     std::sregex_iterator());
    EXPECT_EQ(polls, 3) << wire;
    EXPECT_EQ(rig.Eeprom(0xA0).Memory()[0x10], 0x55);
}

TEST_F(DumpWindow, LoadOfATenByteFileWritesAddressesZeroToNine) {
    Read("128", "A0", 0);
    const std::vector<std::uint8_t> image{0x10, 0x21, 0x32, 0x43, 0x54,
                                          0x65, 0x76, 0x87, 0x98, 0xA9};
    messages.fileAnswers.push_back(WriteFile("ten.bin", image).string());
    form->SizeEdit->setText("64"); // the limit is the size of the last Read, not this text
    form->Load1->trigger();
    ASSERT_EQ(messages.openDialogs.size(), 1u);
    EXPECT_EQ(messages.openDialogs[0].filter, "Binary files [*.bin]|*.bin|All files [*.*]|*.*");
    EXPECT_EQ(messages.openDialogs[0].defaultExtension, "bin");
    EXPECT_EQ(messages.openDialogs[0].title, "Open binary file");
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i)
        expected.push_back("A0 " + Hex2(i) + " " + Hex2(image[static_cast<std::size_t>(i)]));
    EXPECT_EQ(Writes(rig.Wire()), expected);
    const auto memory = rig.Eeprom(0xA0).Memory();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), memory.begin()));
    // The load stops at the end of the file although the size would allow 128 bytes, so address 10
    // keeps its erased value.
    EXPECT_EQ(memory[10], 0xFF);
    // The load ends with a Read, which takes the box's new size.
    EXPECT_EQ(form->DumpSize(), 64);
    EXPECT_EQ(form->HexGrid1->HexEndAdr(), 63);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(DumpWindow, LoadWritesNoMoreThanTheSize) {
    Read("16", "A0", 0);
    // The file has 40 bytes and the last Read set a size of 16, so the load must stop after
    // address 15 and leave address 16 erased.
    messages.fileAnswers.push_back(
        WriteFile("big.bin", std::vector<std::uint8_t>(40, 0x77)).string());
    form->Load1Click();
    EXPECT_EQ(Writes(rig.Wire()).size(), 16u);
    EXPECT_EQ(rig.Eeprom(0xA0).Memory()[15], 0x77);
    EXPECT_EQ(rig.Eeprom(0xA0).Memory()[16], 0xFF);
}

TEST_F(DumpWindow, CancelledLoadKeepsWhatWasWritten) {
    Read("256", "A0", 0);
    std::vector<std::uint8_t> image(256);
    for (int i = 0; i < 256; ++i)
        image[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    messages.fileAnswers.push_back(WriteFile("cancel.bin", image).string());
    QString label;
    // The timer cannot fire before Load1Click serves events, and by then the progress dialog
    // exists. An ASSERT in here leaves only the lambda, so the checks after the load still run.
    QTimer::singleShot(0, form.get(), [&] {
        auto* progress = form->findChild<QProgressDialog*>();
        ASSERT_NE(progress, nullptr);
        label = progress->labelText();
        progress->cancel();
    });
    form->Load1Click();
    EXPECT_TRUE(label.endsWith("of 256")) << label.toStdString();
    const auto writes = Writes(rig.Wire());
    ASSERT_GE(writes.size(), 1u);
    // Fewer than 256 writes show that the cancel took effect; at least one shows that the load had
    // started.
    EXPECT_LT(writes.size(), 256u);
    const auto memory = rig.Eeprom(0xA0).Memory();
    // Writes go upwards from address 0, so their number splits the memory: below it the image,
    // from there on the erased FF.
    for (std::size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(memory[i], i < writes.size() ? image[i] : 0xFF) << i;
    }
    EXPECT_EQ(form->findChild<QProgressDialog*>(), nullptr);
}

TEST_F(DumpWindow, CancelledFileDialogsDoNothing) {
    // No file answer is queued, which the fake service treats as a cancelled dialog. Each dialog
    // must still have been opened once.
    Read("16", "A0", 0);
    form->Load1Click();
    form->Save1Click();
    EXPECT_EQ(messages.openDialogs.size(), 1u);
    EXPECT_EQ(messages.saveDialogs.size(), 1u);
    EXPECT_EQ(rig.Wire(), "");
}

TEST_F(DumpWindow, SaveBeforeAnyReadGivesFFWithoutBusTraffic) {
    const auto file = Path("blank.bin");
    messages.fileAnswers.push_back(file.string());
    const auto changes = rig.bench->LineChangeCount();
    form->Save1->trigger();
    ASSERT_EQ(messages.saveDialogs.size(), 1u);
    EXPECT_EQ(messages.saveDialogs[0].title, "Save binary file");
    EXPECT_EQ(FileBytes(file), std::vector<std::uint8_t>(128, 0xFF));
    // Save takes its size from the box, 128 by default, without a Read before it. With no device
    // selected it fills the file with FF.
    EXPECT_EQ(form->DumpSize(), 128);
    EXPECT_EQ(rig.bench->LineChangeCount(), changes);
}

TEST_F(DumpWindow, SaveReadsTheDeviceOfTheLastRead) {
    auto memory = rig.Eeprom(0xA0).MutableMemory();
    for (int i = 0; i < 32; ++i)
        memory[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xC0 + i);
    Read("16", "A0", 0);
    form->AdrEdit->setText("AE"); // not looked at by Save
    // The size box does count for Save: 32 bytes are stored although the last Read asked for 16,
    // while the device stays A0.
    form->SizeEdit->setText("32");
    const auto file = Path("saved.bin");
    messages.fileAnswers.push_back(file.string());
    form->Save1Click();
    EXPECT_EQ(FileBytes(file), std::vector<std::uint8_t>(memory.begin(), memory.begin() + 32));
    // One repeated start per byte, all to A1: the bytes come fresh from the chip and none from AE.
    EXPECT_EQ(Count(rig.Wire(), "Sr A1+"), 32);
}

TEST_F(DumpWindow, SaveOfABadSizeGoesToTheErrorHandlerOrIsRefused) {
    form->SizeEdit->setText("12x");
    // Text that is not a number leaves Save1Click as an exception, while a number outside the
    // range is refused with a message. Both happen before a file dialog opens.
    EXPECT_THROW(form->Save1Click(), platform::ConversionError);
    form->SizeEdit->setText("0");
    form->Save1Click();
    form->SizeEdit->setText("40000");
    form->Save1Click();
    EXPECT_TRUE(messages.saveDialogs.empty());
    // Only 0 and 40000 give a message; the exception for "12x" added none.
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].text, "Invalid size or address selected.");
    EXPECT_EQ(messages.messages[0].caption, "Error");
}

struct BadCase {
    const char* name;
    const char* size;
    const char* adr;
    // Whether the Read must be refused with a message.
    bool message;
    std::int16_t dumpSize;  ///< after the Read; the earlier Read left 16
    std::int16_t deviceAdr; ///< after the Read; the earlier Read left 0xA0
};

void PrintTo(const BadCase& c, std::ostream* os) {
    const auto shown = [](const char* s) { return s ? s : "(none)"; };
    *os << c.name << ": size '" << shown(c.size) << "', address '" << shown(c.adr) << "'";
}

class ReadTexts : public DumpWindow, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ReadTexts, RefuseWithTheMessageOrTakeTheValue) {
    const BadCase& c = GetParam();
    // Sets a known state of 16 bytes on A0, so that the second Read shows which values it replaced
    // and which it left.
    Read("16", "A0", 0);
    Read(c.size, c.adr, 0);
    EXPECT_EQ(messages.messages.size(), c.message ? 1u : 0u);
    if (c.message) {
        EXPECT_EQ(messages.messages[0].text, kInvalidInputText);
        EXPECT_EQ(messages.messages[0].caption, kErrorCaption);
        // A refused Read leaves the grid's range alone even where the size was already taken: with
        // "32" and "G0" DumpSize becomes 32, yet the grid still ends at 15.
        EXPECT_EQ(form->HexGrid1->HexEndAdr(), 15);
    }
    EXPECT_EQ(form->DumpSize(), c.dumpSize);
    EXPECT_EQ(form->DeviceAdr(), c.deviceAdr);
}

// The size is taken before the address is examined. A bad address therefore leaves the new size 32
// with the old device A0, whereas a bad size leaves both old values. An empty address counts as 0,
// and "$20" is hexadecimal for 32.
INSTANTIATE_TEST_SUITE_P(Texts, ReadTexts,
                         ::testing::Values(BadCase{"AdrTrailingBlank", "32", "A0 ", true, 32, 0xA0},
                                           BadCase{"AdrNotHex", "32", "G0", true, 32, 0xA0},
                                           BadCase{"SizeTrailingLetter", "12x", "AE", true, 16,
                                                   0xA0},
                                           BadCase{"SizeEmpty", "", "AE", true, 16, 0xA0},
                                           BadCase{"SizeZero", "0", "AE", true, 16, 0xA0},
                                           BadCase{"SizeNegative", "-5", "AE", true, 16, 0xA0},
                                           BadCase{"SizeTooLarge", "32768", "AE", true, 16, 0xA0},
                                           BadCase{"AdrEmptyIsZero", "32", "", false, 32, 0x00},
                                           BadCase{"AdrFFIsNoDevice", "32", "FF", false, 32, 0xFF},
                                           BadCase{"SizeInHex", "$20", "ae", false, 32, 0xAE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DumpWindow, ExitHidesAndKeepsTheState) {
    Read("64", "A0", 0);
    form->show();
    ASSERT_TRUE(form->isVisible());
    form->Exit1->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->DumpSize(), 64);
    // Showing the window again reuses the same object, so its texts are still there.
    form->ShowWith(rig.driver.get());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->SizeEdit->text(), "64");
}

/// The default bench with a device that holds SCL low for a second after each byte sent to
/// it: the driver serves window messages while it waits.
sim::BenchConfig BenchWithStretcher() {
    sim::BenchConfig config = sim::DefaultBenchConfig();
    sim::DeviceConfig slow = sim::MakeDevice("STRETCH", 0x30);
    slow.holdUs = 1'000'000;
    config.devices.push_back(slow);
    return config;
}

class DumpWindowStretched : public DumpWindow {
  protected:
    DumpWindowStretched() : DumpWindow(BenchWithStretcher()) {}
};

TEST_F(DumpWindowStretched, NoTransferStartsInsideAWaitingOne) {
    Read("16", "30", 0);
    int pumps = 0;
    std::uint64_t changesDuringPumps = 0;
    // Runs each time the driver serves messages during its wait, so what it does happens in the
    // middle of a transfer. The line changes are summed over all pumps and must stay zero.
    rig.pump.onPump = [&] {
        ++pumps;
        const auto before = rig.bench->LineChangeCount();
        (void)form->HexGrid1->grab();            // a paint while the read waits
        // Column 0 holds the row labels, so column 2 of row 1 is address 1.
        form->HexGrid1->SetEditText(2, 1, "5A"); // and a keystroke
        changesDuringPumps += rig.bench->LineChangeCount() - before;
    };
    // Asking for this cell starts the read that waits on the slow device and so triggers the
    // pumps.
    EXPECT_FALSE(Cell(0).empty());
    // The deferred writes go to the same slow device and would pump again, each time queuing
    // another keystroke, so the hook must go before events are processed.
    rig.pump.onPump = nullptr;
    ASSERT_GE(pumps, 1);
    EXPECT_EQ(changesDuringPumps, 0u);
    EXPECT_TRUE(Writes(rig.Wire()).empty());
    // The deferred keystrokes are written once the waiting transfer is over.
    QApplication::processEvents();
    const auto writes = Writes(rig.Wire());
    EXPECT_EQ(writes.size(), static_cast<std::size_t>(pumps));
}

TEST_F(DumpWindowStretched, NoTransferStartsInsideAnotherWindowsWaitingOne) {
    // The dump window uses the quick chip at A0 here, while the waiting transfer belongs to the
    // console. The two share the driver, and that alone has to hold the window back.
    Read("16", "A0", 0);
    int pumps = 0;
    std::uint64_t changesDuringPumps = 0;
    rig.pump.onPump = [&] {
        ++pumps;
        const auto before = rig.bench->LineChangeCount();
        (void)form->HexGrid1->grab();
        form->HexGrid1->SetEditText(2, 1, "5A");
        changesDuringPumps += rig.bench->LineChangeCount() - before;
    };
    // The console's command line to the slow device, as Send runs it.
    const std::array<bus::TBusCmd, 2> cmds{0x0130, 0x0855};
    std::array<bus::TBusCmd, 2> results{};
    rig.driver->ExecuteCommands(2, cmds, results);
    rig.pump.onPump = nullptr;
    ASSERT_GE(pumps, 1);
    EXPECT_EQ(changesDuringPumps, 0u);
    EXPECT_FALSE(rig.driver->Transferring());
    QApplication::processEvents();
    // Each pump typed one value, and each of these must be written once, none lost and none
    // doubled.
    EXPECT_EQ(Writes(rig.Wire()).size(), static_cast<std::size_t>(pumps))
        << "the keystrokes are written once the console's transfer is over";
}

struct HeldEditCase {
    const char* name;
    int col;                   ///< the grid column the editor would open on
    std::vector<Qt::Key> keys; ///< F2 opens the editor, Return closes it
};

void PrintTo(const HeldEditCase& c, std::ostream* os) {
    *os << c.name << ": column " << c.col << ", " << c.keys.size() << " keys";
}

class EditInsideConsoleTransfer : public DumpWindowStretched,
                                  public ::testing::WithParamInterface<HeldEditCase> {};

// While the bus is taken the bytes cannot be read, so an editor opened then would show 0xFF
// for them, and closing it would write those 0xFF over the chip's bytes afterwards.
TEST_P(EditInsideConsoleTransfer, OpensNoEditorOnBytesThatCannotBeRead) {
    // This view is read again at the end. The values 0x40 to 0x4F differ from FF, so a byte
    // overwritten with FF is noticed.
    auto memory = rig.Eeprom(0xA0).MutableMemory();
    for (int i = 0; i < 16; ++i)
        memory[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x40 + i);
    Read("16", "A0", 0);
    form->show();
    form->HexGrid1->SetCol(GetParam().col);
    form->HexGrid1->SetRow(1);
    bool done = false;
    rig.pump.onPump = [&] {
        if (done) return;
        // Set before the keys are sent, so a pump that happens while they are handled returns at
        // once and the sequence is typed only once.
        done = true;
        for (const Qt::Key key : GetParam().keys) {
            // The target is looked up again for every key, since F2 may open an editor and Return
            // may close it. A visible editor comes first, then the focused widget, then the grid.
            QWidget* target = QApplication::focusWidget();
            if (auto* editor = form->HexGrid1->findChild<QLineEdit*>();
                editor && editor->isVisible())
                target = editor;
            QTest::keyClick(target ? target : form->HexGrid1, key);
        }
    };
    form->HexGrid1->setFocus();
    const std::array<bus::TBusCmd, 2> cmds{0x0130, 0x0855};
    std::array<bus::TBusCmd, 2> results{};
    rig.driver->ExecuteCommands(2, cmds, results);
    rig.pump.onPump = nullptr;
    ASSERT_TRUE(done);
    // A write deferred by the keys would happen here, after the transfer, so events must be served
    // before the memory is compared.
    QApplication::processEvents();
    QApplication::processEvents();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(memory[static_cast<std::size_t>(i)], 0x40 + i) << "address " << i;
}

// Column 1 is the cell of address 0, and column 17 is the text column, which covers the whole row.
// That is why all 16 bytes are compared.
INSTANTIATE_TEST_SUITE_P(
    Edits, EditInsideConsoleTransfer,
    ::testing::Values(HeldEditCase{"HexCellClosedUnchanged", 1, {Qt::Key_F2, Qt::Key_Return}},
                      HeldEditCase{"TextColumnTypedAtItsEnd",
                                   17,
                                   {Qt::Key_F2, Qt::Key_End, Qt::Key_Z, Qt::Key_Return}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FileRunCase {
    const char* name;
    bool load; ///< File/Load, else File/Save
};

void PrintTo(const FileRunCase& c, std::ostream* os) {
    *os << c.name << (c.load ? ": File/Load" : ": File/Save");
}

class FileRunInsideConsoleTransfer : public DumpWindowStretched,
                                     public ::testing::WithParamInterface<FileRunCase> {};

// A load would write and a save would read (and, finding the bus taken, store 0xFF for every
// byte) inside the console's transfer; both must wait until it is over instead.
TEST_P(FileRunInsideConsoleTransfer, IsRefusedWhileTheConsolesTransferWaits) {
    Read("16", "A0", 0);
    const auto image = WriteFile("in.bin", std::vector<std::uint8_t>(16, 0x3C));
    const auto saved = Path("out.bin");
    // With an answer queued, a dialog would return a usable path, so only a refusal before the
    // dialog can keep the file and the chip unchanged.
    messages.fileAnswers.push_back((GetParam().load ? image : saved).string());
    bool started = false;
    std::uint64_t changesDuringPumps = 0;
    rig.pump.onPump = [&] {
        if (started) return;
        started = true;
        const auto before = rig.bench->LineChangeCount();
        if (GetParam().load) {
            form->Load1Click();
        } else {
            form->Save1Click();
        }
        changesDuringPumps += rig.bench->LineChangeCount() - before;
    };
    const std::array<bus::TBusCmd, 2> cmds{0x0130, 0x0855};
    std::array<bus::TBusCmd, 2> results{};
    rig.driver->ExecuteCommands(2, cmds, results);
    rig.pump.onPump = nullptr;
    ASSERT_TRUE(started);
    EXPECT_EQ(changesDuringPumps, 0u);
    EXPECT_TRUE(messages.openDialogs.empty());
    EXPECT_TRUE(messages.saveDialogs.empty());
    EXPECT_FALSE(std::filesystem::exists(saved));
    // A load that got through would have left 0x3C here.
    EXPECT_EQ(rig.Eeprom(0xA0).Memory()[0], 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Runs, FileRunInsideConsoleTransfer,
                         ::testing::Values(FileRunCase{"Load", true}, FileRunCase{"Save", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrin::dump

namespace kestrin::dump {
namespace {

/// The default bench with a 24C256 whose write cycle is over at once: the polling that waits
/// a write cycle out has its own tests, and here it would only multiply the bus traffic of
/// 32767 writes by twenty.
sim::BenchConfig BenchWithQuick24C256() {
    sim::BenchConfig config = sim::DefaultBenchConfig();
    for (auto& device : config.devices) {
        // Only the chip at AE is changed; the other devices keep their default write times.
        if (device.adr == 0xAE) device.writeTimeMs = 0;
    }
    return config;
}

class DumpWindowQuickWrites : public DumpWindow {
  protected:
    DumpWindowQuickWrites() : DumpWindow(BenchWithQuick24C256()) {}
};

TEST_F(DumpWindowQuickWrites, RoundTripOfA32KImageThroughThe24C256) {
    std::vector<std::uint8_t> image(32767);
    // The fixed seed gives the same image on every run.
    std::uint32_t seed = 12345;
    for (auto& b : image) {
        seed = seed * 1103515245u + 12345u;
        // The middle bits are taken because the low bits of such a generator repeat after short
        // periods. Unsigned overflow in the step above simply wraps.
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    // Needed before the load: it sets the device, the two-byte addressing and the limit of 32767
    // bytes, the largest size a Read accepts.
    Read("32767", "AE", 1);
    messages.fileAnswers.push_back(WriteFile("image.bin", image).string());
    form->Load1Click();
    const auto memory = rig.Eeprom(0xAE).Memory();
    // Checking the chip itself first keeps a fault in writing apart from one in reading back;
    // comparing only the two files could let matching errors in both directions cancel out.
    ASSERT_TRUE(std::equal(image.begin(), image.end(), memory.begin()));
    const auto saved = Path("back.bin");
    messages.fileAnswers.push_back(saved.string());
    form->Save1Click();
    EXPECT_EQ(FileBytes(saved), image);
    EXPECT_TRUE(messages.messages.empty());
}

} // namespace
} // namespace kestrin::dump
