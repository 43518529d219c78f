// The dump window's Chip box: "none" keeps the window as it was; a chip makes File/Load write
// by pages and verify, File/Save read the whole chip, and File/Verify compare it with a file.
#include "dump/TDumpForm.h"

#include "dump/DumpTexts.h"
#include "dump/JobCaption.h"
#include "platform/GuardedSaves.h"
#include "support/EepromBench.h"
#include "support/FakeMessageService.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace kestrin::dump {
namespace {

using testing::EepromBench;

class DumpChip : public ::testing::Test {
  protected:
    void SetUp() override { Open(); }
    void Open() {
        form = std::make_unique<TDumpForm>(DumpFormServices{messages, rig.pollTicks}, IniPath());
        form->SetI2C(rig.driver.get());
    }
    void Close() { form.reset(); }
    void Choose(const char* chip) {
        form->ChipBox->setCurrentIndex(form->ChipBox->findText(chip));
        form->ChipBoxChange();
    }
    std::filesystem::path IniPath() const { return Path("kestrin.ini"); }
    std::filesystem::path Path(const char* name) const {
        return std::filesystem::path(dir.path().toStdString()) / name;
    }
    std::string Answer(const char* name, const std::string& contents = {}) {
        const auto path = Path(name);
        if (!contents.empty()) std::ofstream(path, std::ios::binary) << contents;
        messages.fileAnswers.push_back(path.string());
        return path.string();
    }
    std::string LastMessage() const {
        return messages.messages.empty() ? "" : messages.messages.back().text;
    }

    QTemporaryDir dir;
    EepromBench rig; // the default bench: a 24C02 at A0, a 24C256 at AE
    testing::FakeMessageService messages;
    std::unique_ptr<TDumpForm> form;
};

TEST_F(DumpChip, NoneFirstAndAFileWithoutTheKeyStaysWithoutIt) {
    EXPECT_EQ(form->ChipBox->itemText(0), "none");
    EXPECT_EQ(form->ChipBox->currentText(), "none");
    EXPECT_EQ(form->ChipBox->count(), 12);
    EXPECT_FALSE(form->Verify1->isEnabled());
    Close();
    EXPECT_EQ(platform::IniFile(IniPath()).ReadString(kDumpSection, kChipKey, "absent"), "absent");
}

TEST_F(DumpChip, AChipSetsBytesAndTypeAndIsKeptInTheSettings) {
    Choose("24C256");
    EXPECT_EQ(form->SizeEdit->text(), "32767"); // as far as the grid goes
    EXPECT_EQ(form->TypeIndex(), 1);
    EXPECT_TRUE(form->Verify1->isEnabled());
    Choose("24C16");
    EXPECT_EQ(form->SizeEdit->text(), "2048");
    EXPECT_EQ(form->TypeIndex(), 0);
    Close();
    EXPECT_EQ(platform::IniFile(IniPath()).ReadString(kDumpSection, kChipKey, ""), "24C16");
    Open();
    EXPECT_EQ(form->ChipBox->currentText(), "24C16");
    Choose("none");
    Close();
    EXPECT_EQ(platform::IniFile(IniPath()).ReadString(kDumpSection, kChipKey, ""), "none");
}

TEST_F(DumpChip, LoadWritesByPagesAndVerifiesThenSaveAndVerifyUseTheFormats) {
    Choose("24C256");
    form->AdrEdit->setText("AE");
    // 41 42 43 at 7FFD..7FFF: the last byte of the chip is reached.
    Answer("img.hex", ":037FFD00414243BB\n:00000001FF\n");
    form->Load1Click();
    EXPECT_EQ(LastMessage(), "3 bytes written and verified");
    const auto memory = rig.Eeprom(0xAE).Memory();
    EXPECT_EQ(memory[0x7FFD], 0x41);
    EXPECT_EQ(memory[0x7FFF], 0x43);
    EXPECT_EQ(memory[0x7FFC], 0xFF);

    const std::string saved = Answer("all.s19");
    form->Save1Click();
    EXPECT_EQ(LastMessage(), "32768 bytes read into " + saved);
    std::ifstream in(saved);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("S1137FF0FFFFFFFFFFFFFFFFFFFFFFFFFF414243"), std::string::npos);

    rig.Eeprom(0xAE).MutableMemory()[0x7FFE] = 0x00; // behind the window's back
    Answer("img.hex");
    form->Verify1Click();
    EXPECT_EQ(LastMessage(), "1 of 3 bytes differs: 7FFE wanted 42 read 00");
    EXPECT_EQ(messages.messages.back().caption, "Verify"); // news about the chip, not a failure
}

TEST_F(DumpChip, AChipThatDoesNotAnswerIsNamedAndNoFileIsSaved) {
    Choose("24C02");
    form->AdrEdit->setText("A4");
    const std::string saved = Answer("none.bin");
    form->Save1Click();
    EXPECT_EQ(LastMessage(), "no answer from A4 at 0000: 0 of 256 bytes read, no file written");
    EXPECT_FALSE(std::filesystem::exists(saved));
    Answer("two.bin", "\x01\x02");
    form->Load1Click();
    EXPECT_EQ(LastMessage(), "no answer from A4 at 0000: 0 of 2 bytes written");
}

// With a chip, Load goes through the programmer: a byte the chip refuses ends the job and is
// reported. The window's own byte writes (an edit in the grid) keep ignoring data acknowledges.
TEST_F(DumpChip, ALoadThatTheChipRefusesSaysWhereAndHowMuchWentIn) {
    rig.Eeprom(0xA0).SetNakFrom(0x10);
    Choose("24C02");
    Answer("two-pages.bin", std::string(32, 'k'));
    form->Load1Click();
    EXPECT_EQ(LastMessage(), "A0 did not acknowledge byte 0010: 16 of 32 bytes written");
    EXPECT_EQ(messages.messages.back().caption, kJobFailedCaption);
    EXPECT_EQ(rig.Eeprom(0xA0).Memory()[0x0F], 'k');
    EXPECT_EQ(rig.Eeprom(0xA0).Memory()[0x10], 0xFF);

    const std::size_t shown = messages.messages.size();
    form->ReadBtnClick();
    form->HexGrid1SetHexValue(form->HexGrid1, 0x20, 0x55);
    EXPECT_EQ(messages.messages.size(), shown);
    EXPECT_EQ(rig.Eeprom(0xA0).Memory()[0x20], 0xFF);
}

// With Chip "none" the byte-wise Load reads a HEX file's records, not its text.
TEST_F(DumpChip, NoneLoadsARecordImageByItsRecords) {
    form->ReadBtnClick(); // A0, 128 bytes, 8 bit
    Answer("img.hex", ":0100000041BE\n:0100020042BB\n:00000001FF\n");
    form->Load1Click();
    const auto memory = rig.Eeprom(0xA0).Memory();
    EXPECT_EQ(memory[0], 0x41);
    EXPECT_EQ(memory[1], 0xFF);
    EXPECT_EQ(memory[2], 0x42);
    EXPECT_EQ(memory[3], 0xFF);
}

TEST_F(DumpChip, ARawImageLargerThanTheChipIsRefusedWithBothSizes) {
    Choose("24C02");
    const std::string big = Answer("big.bin", std::string(300, 'x'));
    form->Load1Click();
    EXPECT_EQ(LastMessage(), "\"" + big +
                                 "\" holds 300 bytes, more than the 256 bytes from 0000 "
                                 "to the end of the 24C02");
    EXPECT_EQ(rig.Eeprom(0xA0).Memory()[0], 0xFF);
}

// A file that cannot be made is found before the chip is read for it, not after the whole chip.
TEST_F(DumpChip, ASaveChecksItsFileBeforeTheFirstTransfer) {
    Choose("24C256");
    form->AdrEdit->setText("AE");
    rig.Wire();
    const std::string saved = Path("missing").string() + "/chip.bin";
    messages.fileAnswers.push_back(saved);
    form->Save1Click();
    EXPECT_TRUE(rig.Wire().empty()) << "the chip was read first";
    EXPECT_EQ(LastMessage().rfind("Cannot write file \"" + saved + "\"", 0), 0u) << LastMessage();
    EXPECT_EQ(messages.messages.back().caption, kErrorCaption);
}

// The program hands the window save dialogs that refuse the bench's files: a Save over a chip
// image in use, with a chip or byte by byte, shows why and neither reads nor writes anything.
TEST_F(DumpChip, ASaveOverAChipImageInUseIsRefusedBeforeAnythingIsWritten) {
    const std::string image(256, 'z');
    const std::filesystem::path kept = Path("a0.bin");
    std::ofstream(kept, std::ios::binary) << image;
    std::filesystem::create_symlink(kept, Path("link.bin"));
    platform::GuardedSaves dialogs(messages, {{kept, "the image of the 24C02 at A0 on the bench"}});
    form = std::make_unique<TDumpForm>(DumpFormServices{dialogs, rig.pollTicks}, IniPath());
    form->SetI2C(rig.driver.get());
    for (const char* chip : {"24C02", "none"}) {
        Choose(chip);
        form->ReadBtnClick();
        rig.Wire();
        messages.fileAnswers.push_back(Path("link.bin").string());
        form->Save1Click();
        EXPECT_TRUE(rig.Wire().empty()) << chip;
        EXPECT_EQ(LastMessage(), Path("link.bin").string() +
                                     " is the image of the 24C02 at A0 on the bench (" +
                                     kept.string() + "); choose another file")
            << chip;
        std::ifstream in(kept, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), image) << chip;
    }
}

} // namespace
} // namespace kestrin::dump
