// A first start with a settings file that cannot be written: a read-only file, a folder where
// the file should be, a disk that takes no more bytes. The window starts whole from the
// settings in memory, says once why they cannot be saved, and works.
#include "WindowFixture.h"
#include "console/MainWindowTexts.h"
#include "tests/support/FileSizeLimit.h"

#include <sys/stat.h>

namespace kestrin::testing {
namespace {

enum class Fault { ReadOnlyFile, Folder, FullDisk };

struct UnsavedCase {
    const char* name;
    Fault fault;
    const char* reasonHas; ///< in the notice, after the file's name
};

void PrintTo(const UnsavedCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowUnsavedSettingsTest : public WindowFixture,
                                  public ::testing::WithParamInterface<UnsavedCase> {
  protected:
    void TearDown() override {
        WindowFixture::TearDown();
        ::chmod(settingsFile.c_str(), 0644);
    }
    /// The window built under the case's fault.
    void MakeUnderFault() {
        switch (GetParam().fault) {
        case Fault::ReadOnlyFile:
            WriteBytes(settingsFile, "");
            ASSERT_EQ(::chmod(settingsFile.c_str(), 0444), 0);
            Make();
            break;
        case Fault::Folder:
            std::filesystem::create_directory(settingsFile);
            Make();
            break;
        case Fault::FullDisk:
            // During the start-up not a byte may be written, as on a full disk.
            ASSERT_TRUE(WithFileSizeLimit(0, [&] { Make(); }));
            break;
        }
    }
};

TEST_P(WindowUnsavedSettingsTest, StartsFromTheSettingsInMemoryAndSaysOnceWhy) {
    MakeUnderFault();
    if (HasFatalFailure()) return;
    // The start-up ran to its end: port, calibrated delay, bus check.
    EXPECT_EQ(form->PortBox->currentText(), "LPT1");
    EXPECT_EQ(form->I2C->PortAdr(), 0x378);
    const QString brake = form->BrakeBox->currentText();
    ASSERT_TRUE(brake.startsWith("Auto: ")) << brake.toStdString();
    EXPECT_GT(brake.mid(6).toInt(), 0) << brake.toStdString();
    EXPECT_EQ(form->Label1->text(), "I2C ok.");
    EXPECT_FALSE(form->AboutBox->isVisible());

    ASSERT_EQ(messages.messages.size(), 1u) << "said once";
    const std::string notice = messages.messages[0].text;
    EXPECT_NE(notice.find("Cannot write the settings file " + settingsFile.string()),
              std::string::npos)
        << notice;
    EXPECT_NE(notice.find(GetParam().reasonHas), std::string::npos) << notice;
    EXPECT_NE(notice.find(console::texts::kSettingsInMemoryText), std::string::npos) << notice;
    EXPECT_EQ(messages.messages[0].caption, "Kestrin");

    // Send and I2C List work.
    SetCommands("s A0 00 s A1 x x p");
    PlaceCaret(0);
    Click(form->SendBtn);
    ASSERT_EQ(Received().size(), 1);
    EXPECT_TRUE(Received()[0].startsWith("sA0+ 00+ sA1+ r")) << Received()[0].toStdString();
    Click(form->I2CListBtn);
    EXPECT_TRUE(Received().contains("Dev: A0")) << Received().join('|').toStdString();

    // A change is kept in memory, and the built-in profiles are there; nothing more is said.
    Enter(form->PortBox, "378");
    EXPECT_EQ(form->I2C->PortAdr(), 0x378);
    EXPECT_TRUE(form->IniFile->InMemory());
    EXPECT_EQ(form->IniFile->ReadString("Settings", "Port", "<absent>"), "378");
    EXPECT_TRUE(form->IniFile->SectionExists("Profiles"));
    EXPECT_EQ(messages.messages.size(), 1u);
    form.reset();
    EXPECT_EQ(messages.messages.size(), 1u) << "nor when the window goes";
    if (GetParam().fault == Fault::Folder) {
        EXPECT_TRUE(std::filesystem::is_directory(settingsFile));
    }
    if (GetParam().fault == Fault::ReadOnlyFile) {
        EXPECT_EQ(ReadBytes(settingsFile), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WindowUnsavedSettingsTest,
    ::testing::Values(UnsavedCase{"ReadOnlyFile", Fault::ReadOnlyFile, "read-only"},
                      UnsavedCase{"Folder", Fault::Folder, ""},
                      UnsavedCase{"FullDisk", Fault::FullDisk, "File too large"}),
    [](const ::testing::TestParamInfo<UnsavedCase>& info) { return info.param.name; });

} // namespace
} // namespace kestrin::testing
