// The profiles in the program's window: the active profile drives the bus from start-up on,
// and Extra/Settings closed with OK changes the driver and the stored active profile.

#include "ProfileTestSupport.h"

#include "platform/SignalMap.h"
#include "platform/WiringTable.h"
#include "profiles/TBusSettingsDlg.h"
#include "profiles/TProfNameDlg.h"
#include "tests/console/WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kestrin::testing {
namespace {

using platform::kMirTronicMap;
using platform::kPhilipsStandardMap;

class WindowProfilesTest : public WindowFixture {
  protected:
    void RunLine(const QString& line) {
        SetCommands(line);
        PlaceCaret(0);
        Click(form->SendBtn);
    }
    std::string BuiltInsWithActive(int n) const {
        std::string file = kBuiltInFile;
        file.replace(file.find("ActiveProfile=0"), 15, "ActiveProfile=" + std::to_string(n));
        return file;
    }
    /// Opened again and closed with OK, the dialog stores what it shows: Mir-Tronic's own map,
    /// so the file stays as `before` and the driver keeps that map.
    void ExpectOkAgainStoresMirTronicAsIs(const std::string& before) {
        QTimer::singleShot(0, [this] {
            EXPECT_EQ(form->BusSettingsDlg->ProfileCb->currentText(), "Mir-Tronic");
            Click(form->BusSettingsDlg->Button1);
        });
        form->settings1->trigger();
        EXPECT_EQ(SettingsFolder::Canonical(ReadBytes(settingsFile)),
                  SettingsFolder::Canonical(before));
        EXPECT_TRUE(platform::SameWiring(form->I2C->SignalMap(), kMirTronicMap));
    }
};

TEST_F(WindowProfilesTest, AFirstStartWritesTheBuiltInsAndTheBusRunsOnPhilipsStandard) {
    Make();
    EXPECT_EQ(SettingsFolder::Canonical(ReadBytes(settingsFile))
                  .rfind(SettingsFolder::Canonical(kBuiltInFile), 0),
              0u)
        << ReadBytes(settingsFile);
    ASSERT_NE(form->BusSettingsDlg, nullptr);
    EXPECT_EQ(form->I2C->SignalMap(), kPhilipsStandardMap);
    RunLine("s A0 00 s A1 x p");
    EXPECT_EQ(Received(), QStringList{"sA0+ 00+ sA1+ rFF-p "});
}

TEST_F(WindowProfilesTest, TheStoredActiveProfileDrivesABenchOfItsWiring) {
    WriteBytes(settingsFile, BuiltInsWithActive(1));
    sim::BenchConfig config = sim::DefaultBenchConfig();
    config.wiring = kMirTronicMap;
    Make(std::nullopt, config);
    EXPECT_EQ(form->BusSettingsDlg->ProfileCb->currentText(), "Mir-Tronic");
    EXPECT_EQ(form->I2C->SdaOutMask(), 0x10);
    RunLine("s A0 p");
    EXPECT_EQ(Received(), QStringList{"sA0+p "});
    EXPECT_EQ(form->Label1->text(), "I2C ok.");
}

TEST_F(WindowProfilesTest, SettingsClosedWithOkAppliesTheChosenProfileAndMakesItActive) {
    Make();
    const QString statusBefore = form->Label1->text();
    QTimer::singleShot(0, [this] {
        form->BusSettingsDlg->ProfileCb->setCurrentIndex(1);
        Click(form->BusSettingsDlg->Button1);
    });
    form->settings1->trigger();
    EXPECT_EQ(form->I2C->SdaOutMask(), kMirTronicMap.SdaOut.Mask);
    EXPECT_EQ(form->I2C->SclOutMask(), kMirTronicMap.SclOut.Mask);
    EXPECT_EQ(form->Label1->text(), statusBefore); // no bus check until the next bus work
    EXPECT_EQ(platform::IniFile(settingsFile).ReadInteger("Profiles", "ActiveProfile", -9), 1);
    EXPECT_TRUE(messages.messages.empty());

    // The Philips-wired bench does not answer the Mir-Tronic map.
    RunLine("s A0 p");
    EXPECT_EQ(Received(), QStringList{"sA0-p "});
}

TEST_F(WindowProfilesTest, SettingsClosedWithCancelLeavesTheDriverAndTheFile) {
    Make();
    const std::string before = ReadBytes(settingsFile);
    QTimer::singleShot(0, [this] {
        form->BusSettingsDlg->ProfileCb->setCurrentIndex(1);
        Click(form->BusSettingsDlg->Button2);
    });
    form->settings1->trigger();
    EXPECT_EQ(form->I2C->SignalMap(), kPhilipsStandardMap);
    EXPECT_EQ(ReadBytes(settingsFile), before);
}

TEST_F(WindowProfilesTest, DeleteThenCancelHandsTheDriverTheNewActiveProfileSoOkOverwritesNothing) {
    Make();
    // Delete the active Philips Standard profile: Mir-Tronic becomes the active one at once.
    messages.confirmAnswers = {true};
    QTimer::singleShot(0, [this] {
        Click(form->BusSettingsDlg->DeleteBtn);
        Click(form->BusSettingsDlg->Button2);
    });
    form->settings1->trigger();
    const std::string afterDelete = ReadBytes(settingsFile);
    EXPECT_EQ(platform::IniFile(settingsFile).ReadString("Profiles", "Profile0", ""), "Mir-Tronic");
    // Mir-Tronic's stored map (its unread SCL input may stand at any offset).
    EXPECT_TRUE(platform::SameWiring(form->I2C->SignalMap(), kMirTronicMap));
    ExpectOkAgainStoresMirTronicAsIs(afterDelete);
}

// The status bar names the profile whose map the driver runs, through every way the dialog
// can change it: start-up, a Delete before Cancel, a Rename, and deleting them all.
TEST_F(WindowProfilesTest, TheStatusBarNamesTheProfileTheDriverRuns) {
    Make();
    ASSERT_NE(form->BackendLabel, nullptr);
    const auto line = [this] { return form->BackendLabel->FullText().split('\n').first(); };
    EXPECT_TRUE(line().endsWith(", profile: Philips Standard")) << line().toStdString();

    messages.confirmAnswers = {true};
    QTimer::singleShot(0, [this] {
        Click(form->BusSettingsDlg->DeleteBtn);
        Click(form->BusSettingsDlg->Button2);
    });
    form->settings1->trigger();
    EXPECT_TRUE(platform::SameWiring(form->I2C->SignalMap(), kMirTronicMap));
    EXPECT_TRUE(line().endsWith(", profile: Mir-Tronic")) << line().toStdString();

    QTimer::singleShot(0, [this] {
        profiles::TProfNameDlg& name = form->BusSettingsDlg->ProfNameDlg();
        QTimer::singleShot(0, [this, &name] {
            EXPECT_EQ(name.windowTitle(), "Rename Profile");
            EXPECT_EQ(name.Edit1->text(), "Mir-Tronic");
            name.Edit1->setText("Bench adapter");
            Click(name.Button1);
        });
        Click(form->BusSettingsDlg->RenameBtn);
        Click(form->BusSettingsDlg->Button2);
    });
    form->settings1->trigger();
    EXPECT_EQ(platform::IniFile(settingsFile).ReadString("Profiles", "Profile0", ""),
              "Bench adapter");
    EXPECT_TRUE(line().endsWith(", profile: Bench adapter")) << line().toStdString();
    EXPECT_EQ(form->BusSettingsDlg->ProfNameDlg().windowTitle(), "New Profile");

    // The last one deleted: there is no profile to follow, so the driver keeps its map, and
    // the status bar says whose it was.
    messages.confirmAnswers = {true};
    QTimer::singleShot(0, [this] {
        Click(form->BusSettingsDlg->DeleteBtn);
        Click(form->BusSettingsDlg->Button2);
    });
    form->settings1->trigger();
    EXPECT_TRUE(platform::SameWiring(form->I2C->SignalMap(), kMirTronicMap));
    EXPECT_TRUE(line().endsWith(", profile: Bench adapter (deleted)")) << line().toStdString();

    // Restore built-in brings both back; Philips Standard is selected, and OK runs it.
    QTimer::singleShot(0, [this] {
        Click(form->BusSettingsDlg->RestoreBtn);
        EXPECT_EQ(form->BusSettingsDlg->ProfileCb->currentText(), "Philips Standard");
        Click(form->BusSettingsDlg->Button1);
    });
    form->settings1->trigger();
    EXPECT_EQ(form->I2C->SignalMap(), kPhilipsStandardMap);
    EXPECT_TRUE(line().endsWith(", profile: Philips Standard")) << line().toStdString();
    RunLine("s A0 p");
    EXPECT_EQ(Received(), QStringList{"sA0+p "});
}

TEST_F(WindowProfilesTest, SaveThenCancelHandsTheDriverTheSavedProfileSoOkOverwritesNothing) {
    Make();
    // Mir-Tronic chosen and saved: it is the active profile in the file at once.
    QTimer::singleShot(0, [this] {
        form->BusSettingsDlg->ProfileCb->setCurrentIndex(1);
        Click(form->BusSettingsDlg->SaveBtn);
        Click(form->BusSettingsDlg->Button2);
    });
    form->settings1->trigger();
    const std::string afterSave = ReadBytes(settingsFile);
    EXPECT_EQ(platform::IniFile(settingsFile).ReadInteger("Profiles", "ActiveProfile", -9), 1);
    EXPECT_TRUE(platform::SameWiring(form->I2C->SignalMap(), kMirTronicMap));
    ExpectOkAgainStoresMirTronicAsIs(afterSave);
}

TEST_F(WindowProfilesTest, AnInvalidStoredDefaultIsReportedAndTheStartGoesOn) {
    std::string file = kBuiltInFile;
    file += "[Settings]\nBeepCount=3\n";
    file.replace(file.find("15=0\n[Profile1]"), 4, "15=0\nDefault0=G1");
    WriteBytes(settingsFile, file);
    Make();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Invalid default values."});
    EXPECT_EQ(form->BusSettingsDlg->BAdr0Edit->text(), "G1");
    EXPECT_EQ(form->I2C->BeepCount(), 3); // the steps after the profile still ran
}

} // namespace
} // namespace kestrin::testing
