// The pin settings dialog offscreen: its buttons, the profile box and the Settings command,
// with message boxes answered by a script and the modal dialogs closed from inside their loop.

#include "ProfileTestSupport.h"

#include "bus/TPI2C.h"
#include "platform/SignalMap.h"
#include "profiles/ProfileKeys.h"
#include "profiles/TBusSettingsDlg.h"
#include "profiles/TProfNameDlg.h"
#include "tests/support/FakePorts.h"

#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using kestrin::platform::kPhilipsStandardMap;
using kestrin::profiles::TBusSettingsDlg;
using kestrin::profiles::TProfNameDlg;
using kestrin::testing::kBuiltInFile;
using kestrin::testing::SettingsFolder;

/// Runs `action` once the modal loop that the next call opens is running.
void WhileModal(std::function<void()> action) {
    // A zero timer only fires from a running event loop, so the action has to be queued before the
    // call that blocks. The action must also close the dialog it finds, or that call does not
    // return.
    QTimer::singleShot(0, std::move(action));
}

class BusSettingsDlgTest : public ::testing::Test {
  protected:
    // The steps depend on each other: the ini file must be set before the profiles load, and the
    // profiles must be loaded before the controls can give the driver its first map. The log is
    // cleared last, so a test sees only port traffic that it caused itself.
    BusSettingsDlgTest() {
        driver = std::make_unique<kestrin::bus::TPI2C>(
            kestrin::bus::TPI2CServices{port, ticks, beeper, pump});
        dlg.SetIniFile(&ini);
        dlg.SetProfNameDlg(&nameDlg);
        dlg.LoadProfiles();
        dlg.ApplyToDriver(*driver);
        port.log.clear();
    }

    // Tags run 1 to 15 row by row over three columns: address, bit, inversion. Tag 14 is thus the
    // bit selector of the fifth row. In a bit selector item 0 is "None" and item n is bit n - 1.
    std::string Text(int tag) const { return dlg.ComboBox(tag)->currentText().toStdString(); }
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        for (int i = 0; i < dlg.ProfileCb->count(); ++i)
            items.push_back(dlg.ProfileCb->itemText(i).toStdString());
        return items;
    }
    /// Save As, answering the name dialog with `name` (OK) or closing it with Cancel.
    void SaveAs(const QString& name, bool ok) {
        // The text found on opening is recorded before it is overwritten, so a test can tell what
        // the dialog still held from its previous use. When called inside another WhileModal
        // action, this opens the name dialog on top of the running settings dialog.
        WhileModal([this, name, ok] {
            nameSeen = nameDlg.Edit1->text();
            nameDlg.Edit1->setText(name);
            QTest::mouseClick(ok ? nameDlg.Button1 : nameDlg.Button2, Qt::LeftButton);
        });
        QTest::mouseClick(dlg.SaveAsBtn, Qt::LeftButton);
    }

    SettingsFolder folder;
    // Declaration order counts from here on: the ini file takes its path from `folder`, and the
    // dialog takes `messages`. The driver comes after the port, ticks, beeper and pump it is built
    // from, so it is destroyed before them.
    kestrin::platform::IniFile ini{folder.Path()};
    kestrin::testing::FakeMessageService messages;
    TProfNameDlg nameDlg;
    TBusSettingsDlg dlg{messages};
    kestrin::testing::RecordingPort port;
    kestrin::testing::SteppingTicks ticks;
    kestrin::platform::Beeper beeper;
    kestrin::testing::CountingPump pump;
    std::unique_ptr<kestrin::bus::TPI2C> driver;
    QString nameSeen;
};

// No settings file is put in the folder beforehand, so the set-up in the fixture must have created
// it with the built-in profiles, made the first one active and passed its map to the driver.
TEST_F(BusSettingsDlgTest, FirstStartShowsPhilipsStandardWithItsSdaOutputAtBaseAdr0) {
    EXPECT_EQ(folder.Contents(), SettingsFolder::Canonical(kBuiltInFile));
    EXPECT_EQ(Items(), (std::vector<std::string>{"Philips Standard", "Mir-Tronic"}));
    EXPECT_EQ(dlg.ProfileCb->currentText(), "Philips Standard");
    EXPECT_EQ(Text(1), "BaseAdr+0");
    EXPECT_EQ(Text(2), "Bit 7");
    EXPECT_EQ(Text(3), "Inverted");
    EXPECT_EQ(Text(7), "BaseAdr+2");
    EXPECT_EQ(Text(14), "None");
    EXPECT_EQ(dlg.BAdr0Edit->text(), "FF");
    EXPECT_EQ(dlg.BAdr2Edit->text(), "FF");
    EXPECT_EQ(driver->SignalMap(), kPhilipsStandardMap);
    EXPECT_EQ(dlg.windowTitle(), "Pin settings for parallel interface");
}

TEST_F(BusSettingsDlgTest, SaveAsThenCancelChangesNothing) {
    const std::string before = folder.Raw();
    SaveAs("Never", false);
    EXPECT_EQ(folder.Raw(), before);
    EXPECT_EQ(Items(), (std::vector<std::string>{"Philips Standard", "Mir-Tronic"}));
    EXPECT_EQ(dlg.ProfileCb->currentIndex(), 0);
    EXPECT_TRUE(messages.messages.empty());
}

// Stored profiles count from 0, so the third one is "Profile2" with Count 3 and ActiveProfile 2. A
// selector is stored under its tag as an item index: item 3 of tag 14 is written as 14=3. The
// default value keeps the typed spelling "c0".
TEST_F(BusSettingsDlgTest, SaveAsAddsTheProfileAndTheNameStaysForTheNextUse) {
    dlg.ComboBox(14)->setCurrentIndex(3);
    dlg.BAdr2Edit->setText("c0");
    SaveAs("Bench A", true);
    EXPECT_EQ(Items(), (std::vector<std::string>{"Philips Standard", "Mir-Tronic", "Bench A"}));
    EXPECT_EQ(dlg.ProfileCb->currentText(), "Bench A");
    EXPECT_EQ(ini.ReadString("Profiles", "Profile2", ""), "Bench A");
    EXPECT_EQ(ini.ReadInteger("Profiles", "Count", 0), 3);
    EXPECT_EQ(ini.ReadInteger("Profiles", "ActiveProfile", 0), 2);
    EXPECT_EQ(ini.ReadInteger("Profile2", "14", 0), 3);
    EXPECT_EQ(ini.ReadString("Profile2", "Default2", ""), "c0");

    // Cancelled on purpose: this second use only reads back what the edit held on opening.
    SaveAs("Bench A", false);
    EXPECT_EQ(nameSeen, "Bench A");
}

// The name is checked after the name dialog was accepted, so the refusal must leave both the file,
// compared as raw text, and the profile box as they were.
TEST_F(BusSettingsDlgTest, SaveAsWithAnExistingNameShowsTheDuplicateMessage) {
    const std::string before = folder.Raw();
    SaveAs("Mir-Tronic", true);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Duplicate Profile. Profile not saved.");
    EXPECT_EQ(messages.messages[0].caption, "Error");
    EXPECT_EQ(folder.Raw(), before);
    EXPECT_EQ(Items(), (std::vector<std::string>{"Philips Standard", "Mir-Tronic"}));
}

TEST_F(BusSettingsDlgTest, SaveWritesTheSelectedProfileAtOnceAndCancelDoesNotUndoIt) {
    // The profile is chosen first because choosing reloads the controls and would drop the edits
    // below. Save writes the file while the dialog stays open; the click on Button2 then closes it
    // as Cancel.
    WhileModal([this] {
        dlg.ProfileCb->setCurrentIndex(1);
        dlg.ComboBox(15)->setCurrentIndex(1);
        dlg.BAdr0Edit->setText("a5");
        QTest::mouseClick(dlg.SaveBtn, Qt::LeftButton);
        QTest::mouseClick(dlg.Button2, Qt::LeftButton);
    });
    // The result tells how the dialog was closed, not whether something was saved: it is false
    // here although Save has already written the file.
    EXPECT_FALSE(dlg.ExecuteSettings(*driver));
    // The fallback -9 is not a value the test expects, so a missing key fails the check instead of
    // passing by chance. The same holds for the other reads with -9.
    EXPECT_EQ(ini.ReadInteger("Profile1", "15", -9), 1);
    EXPECT_EQ(ini.ReadString("Profile1", "Default0", ""), "a5");
    EXPECT_EQ(ini.ReadString("Profile1", "Default2", ""), "FF");
    EXPECT_EQ(ini.ReadInteger("Profiles", "ActiveProfile", -9), 1);
    // The saved profile is the active one now, so the driver runs it, as after a Delete; left on
    // its old map, the next opening would show that map under this name and OK would store it.
    EXPECT_EQ(driver->SdaOutMask(), 0x10);
    // The default edits hold hexadecimal text, so "a5" reaches the driver as the number 0xA5.
    EXPECT_EQ(driver->InitialPortValue0(), 0xA5);
}

TEST_F(BusSettingsDlgTest, SaveAsThenCancelHandsTheDriverTheNewProfileSoOkOverwritesNothing) {
    WhileModal([this] {
        dlg.ComboBox(2)->setCurrentIndex(2); // SDA out on bit 1
        // Save As runs inside the settings dialog's own modal loop, so two dialogs are nested. The
        // name dialog has closed again by the time the next line clicks Cancel.
        SaveAs("Bench A", true);
        QTest::mouseClick(dlg.Button2, Qt::LeftButton);
    });
    EXPECT_FALSE(dlg.ExecuteSettings(*driver));
    EXPECT_EQ(driver->SdaOutMask(), 0x02);
    const std::string afterSaveAs = folder.Raw();

    // Opening fills the controls from the driver under the active profile's name. Had the driver
    // kept SDA out on bit 7, that map would appear as "Bench A" and OK would overwrite the profile
    // just saved.
    WhileModal([this] {
        EXPECT_EQ(dlg.ProfileCb->currentText(), "Bench A");
        EXPECT_EQ(Text(2), "Bit 1");
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    });
    EXPECT_TRUE(dlg.ExecuteSettings(*driver));
    EXPECT_EQ(SettingsFolder::Canonical(folder.Raw()), SettingsFolder::Canonical(afterSaveAs));
    EXPECT_EQ(driver->SdaOutMask(), 0x02);
}

TEST_F(BusSettingsDlgTest, ADuplicateSaveAsThenCancelLeavesTheDriversMap) {
    // Counterpart of the test above: the changed selector, item 2 for bit 1, is refused under the
    // taken name. With no profile stored, Cancel has to drop the edit and leave SDA out where it
    // was.
    WhileModal([this] {
        dlg.ComboBox(2)->setCurrentIndex(2);
        SaveAs("Mir-Tronic", true);
        QTest::mouseClick(dlg.Button2, Qt::LeftButton);
    });
    EXPECT_FALSE(dlg.ExecuteSettings(*driver));
    EXPECT_EQ(driver->SignalMap(), kPhilipsStandardMap); // nothing was stored, nothing follows
}

TEST_F(BusSettingsDlgTest, DeleteAnsweredNoChangesNothing) {
    const std::string before = folder.Raw();
    // Confirmations are answered from this list instead of by a real message box, so it must be
    // filled before the click.
    messages.confirmAnswers = {false};
    QTest::mouseClick(dlg.DeleteBtn, Qt::LeftButton);
    ASSERT_EQ(messages.confirmations.size(), 1u);
    // The designed question first, then which profile would go and how to have it back.
    EXPECT_EQ(messages.confirmations[0].text,
              "Really?\n\nThe profile \"Philips Standard\" is removed from the settings file. "
              "\"Restore built-in\" brings it back.");
    EXPECT_EQ(messages.confirmations[0].caption, "Delete Profile");
    EXPECT_EQ(folder.Raw(), before);
    EXPECT_EQ(Items().size(), 2u);
}

// Profiles are numbered by position. Deleting number 0 moves Mir-Tronic from Profile1 to Profile0,
// and the old Profile1 section has to go, or the file would keep settings that belong to no listed
// name.
TEST_F(BusSettingsDlgTest, DeleteAnsweredYesRemovesTheSelectedProfileAndShowsTheNext) {
    messages.confirmAnswers = {true};
    QTest::mouseClick(dlg.DeleteBtn, Qt::LeftButton);
    EXPECT_EQ(Items(), std::vector<std::string>{"Mir-Tronic"});
    EXPECT_EQ(dlg.ProfileCb->currentText(), "Mir-Tronic");
    EXPECT_EQ(Text(2), "Bit 4");
    EXPECT_EQ(Text(14), "Bit 0");
    EXPECT_EQ(ini.ReadString("Profiles", "Profile0", ""), "Mir-Tronic");
    EXPECT_FALSE(ini.SectionExists("Profile1"));

    // The last one: nothing is left selected, and then Delete has nothing to ask about.
    messages.confirmAnswers = {true};
    QTest::mouseClick(dlg.DeleteBtn, Qt::LeftButton);
    EXPECT_TRUE(Items().empty());
    // With an empty list the selection is -1, the selectors fall back to "None", and ActiveProfile
    // is stored as -1 as well.
    EXPECT_EQ(dlg.ProfileCb->currentIndex(), -1);
    EXPECT_EQ(Text(2), "None");
    EXPECT_EQ(ini.ReadInteger("Profiles", "ActiveProfile", 0), -1);
    const std::string after = folder.Raw();
    QTest::mouseClick(dlg.DeleteBtn, Qt::LeftButton);
    // Still the two questions from the earlier deletions: the click on an empty list returned
    // without asking and without touching the file.
    EXPECT_EQ(messages.confirmations.size(), 2u);
    EXPECT_EQ(folder.Raw(), after);
}

// A restored profile is appended, not put back in its old place, so Philips Standard moves from
// index 0 to index 1 while Mir-Tronic stays selected.
TEST_F(BusSettingsDlgTest, RestoreBuiltInBringsBackWhatWasDeletedAndSaysWhenNothingIs) {
    messages.confirmAnswers = {true};
    QTest::mouseClick(dlg.DeleteBtn, Qt::LeftButton);
    QTest::mouseClick(dlg.RestoreBtn, Qt::LeftButton);
    EXPECT_EQ(Items(), (std::vector<std::string>{"Mir-Tronic", "Philips Standard"}));
    EXPECT_EQ(dlg.ProfileCb->currentText(), "Mir-Tronic"); // the selection stays
    // Selecting the restored entry loads its stored values into the controls, which shows that its
    // settings came back and not just its name.
    dlg.ProfileCb->setCurrentIndex(1);
    EXPECT_EQ(Text(1), "BaseAdr+0");
    EXPECT_EQ(Text(2), "Bit 7");
    EXPECT_EQ(Text(3), "Inverted");
    EXPECT_TRUE(messages.messages.empty());

    // Both built-in names are present now, so a second click adds nothing and reports that
    // instead. The first click, which did restore something, gave no message.
    QTest::mouseClick(dlg.RestoreBtn, Qt::LeftButton);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "The built-in profiles are all in the list.");
    EXPECT_EQ(messages.messages[0].caption, "Restore built-in profiles");
    EXPECT_EQ(Items().size(), 2u);
}

TEST_F(BusSettingsDlgTest, RenameKeepsTheNameTypedForSaveAs) {
    SaveAs("Never", false); // Save As's edit now holds "Never"
    // Rename and Save As share one name dialog. Rename opens it with the selected profile's name,
    // so the text typed for Save As has to be put back afterwards, also when the new name is
    // refused.
    WhileModal([this] {
        EXPECT_EQ(nameDlg.Edit1->text(), "Philips Standard");
        nameDlg.Edit1->setText("Mir-Tronic"); // taken: refused
        QTest::mouseClick(nameDlg.Button1, Qt::LeftButton);
    });
    QTest::mouseClick(dlg.RenameBtn, Qt::LeftButton);
    // The cancelled Save As above shows no message, so the single entry belongs to the refused
    // rename.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Duplicate Profile. Profile not renamed.");
    EXPECT_EQ(Items(), (std::vector<std::string>{"Philips Standard", "Mir-Tronic"}));
    // SaveAs records the edit before typing "Again", so `nameSeen` is what the rename left behind.
    SaveAs("Again", false);
    EXPECT_EQ(nameSeen, "Never");
}

TEST_F(BusSettingsDlgTest, CancelAfterDeletingEveryProfileLeavesTheDriversMap) {
    // One answer for each of the two clicks below. Deleting the first profile selects the next
    // one, so the same button empties the list without a new selection in between.
    messages.confirmAnswers = {true, true};
    WhileModal([this] {
        QTest::mouseClick(dlg.DeleteBtn, Qt::LeftButton);
        QTest::mouseClick(dlg.DeleteBtn, Qt::LeftButton);
        QTest::mouseClick(dlg.Button2, Qt::LeftButton);
    });
    EXPECT_FALSE(dlg.ExecuteSettings(*driver));
    // No profile is active, so there is none to follow; the driver goes on as it was.
    EXPECT_EQ(driver->SignalMap(), kPhilipsStandardMap);
    EXPECT_EQ(dlg.ProfileCb->currentIndex(), -1);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(BusSettingsDlgTest, ChoosingAnotherProfileReloadsTheControlsAndDropsUnsavedChanges) {
    // Shown without a modal loop, so the keys can be sent straight from the test and no WhileModal
    // is needed.
    dlg.show();
    // Neither edit is saved. Going down to Mir-Tronic and up again must show the stored "Bit 7"
    // and "FF", not the "Bit 0" and "12" set here. The file and the driver stay untouched, because
    // choosing a profile only loads the controls.
    dlg.ComboBox(2)->setCurrentIndex(1);
    dlg.BAdr0Edit->setText("12");
    const std::string before = folder.Raw();
    QTest::keyClick(dlg.ProfileCb, Qt::Key_Down);
    EXPECT_EQ(dlg.ProfileCb->currentText(), "Mir-Tronic");
    EXPECT_EQ(Text(2), "Bit 4");
    EXPECT_EQ(Text(6), "Inverted");
    EXPECT_EQ(Text(11), "None");
    EXPECT_EQ(dlg.BAdr0Edit->text(), "FF");
    QTest::keyClick(dlg.ProfileCb, Qt::Key_Up);
    EXPECT_EQ(Text(2), "Bit 7");
    EXPECT_EQ(dlg.BAdr0Edit->text(), "FF");
    EXPECT_EQ(folder.Raw(), before);
    EXPECT_EQ(driver->SignalMap(), kPhilipsStandardMap);
    dlg.hide();
}

// OK does two things with one set of controls. The driver gets numbers, with item 2 becoming bit 1
// and so mask 0x02, and "7e" becoming 0x7E. The file gets the item index 2 and the text "7e" as
// typed.
TEST_F(BusSettingsDlgTest, OkAppliesToTheDriverAndSavesIntoTheSelectedProfile) {
    WhileModal([this] {
        dlg.ComboBox(2)->setCurrentIndex(2); // SDA out on bit 1
        dlg.BAdr2Edit->setText("7e");
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    });
    EXPECT_TRUE(dlg.ExecuteSettings(*driver));
    EXPECT_EQ(driver->SdaOutMask(), 0x02);
    EXPECT_EQ(driver->InitialPortValue2(), 0x7E);
    EXPECT_EQ(ini.ReadInteger("Profile0", "2", -9), 2);
    EXPECT_EQ(ini.ReadString("Profile0", "Default2", ""), "7e");
    EXPECT_EQ(ini.ReadString("Profile0", "Default0", ""), "FF");
    EXPECT_EQ(ini.ReadInteger("Profiles", "ActiveProfile", -9), 0);
    EXPECT_TRUE(port.log.empty()); // the new values reach the port at the next bus check
}

// Cancel undoes neither the chosen name nor changes the driver, so name and map may differ at the
// next opening. Pressing OK in that state stores the driver's map under the chosen name.
TEST_F(BusSettingsDlgTest, CancelKeepsTheDriverAndTheNextOpeningShowsItsMapUnderTheChosenName) {
    WhileModal([this] {
        dlg.ProfileCb->setCurrentIndex(1);
        EXPECT_EQ(Text(2), "Bit 4");
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    EXPECT_FALSE(dlg.ExecuteSettings(*driver));
    EXPECT_EQ(driver->SignalMap(), kPhilipsStandardMap);

    WhileModal([this] {
        EXPECT_EQ(dlg.ProfileCb->currentText(), "Mir-Tronic");
        EXPECT_EQ(Text(2), "Bit 7"); // the driver's map, not the chosen profile's
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    });
    EXPECT_TRUE(dlg.ExecuteSettings(*driver));
    EXPECT_EQ(driver->SignalMap(), kPhilipsStandardMap);
    EXPECT_EQ(ini.ReadInteger("Profiles", "ActiveProfile", -9), 1);
    // Profile 1 must now hold the same selectors as profile 0. The two fallbacks differ, -9
    // against -8, so a key missing from both sections cannot pass as equal.
    for (int tag = 1; tag <= 15; ++tag)
        EXPECT_EQ(ini.ReadInteger("Profile1", std::to_string(tag), -9),
                  ini.ReadInteger("Profile0", std::to_string(tag), -8))
            << tag;
}

TEST_F(BusSettingsDlgTest, OkWithAnInvalidDefaultStoresTheTextButLeavesTheMap) {
    // Bit 6 is set so that the outcome is telling: item 8 chosen below means bit 7, and had the
    // map been applied the mask would be 0x80 instead of 0x40.
    driver->SetSdaOutMask(0x40);
    WhileModal([this] {
        dlg.ComboBox(2)->setCurrentIndex(8);
        dlg.BAdr0Edit->setText("G1");
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    });
    // One unreadable default keeps the whole map from being applied, the valid selector change
    // included. The dialog still closes as accepted, and the text is stored as typed.
    EXPECT_TRUE(dlg.ExecuteSettings(*driver));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Invalid default values.");
    EXPECT_EQ(driver->SdaOutMask(), 0x40);
    EXPECT_EQ(ini.ReadString("Profile0", "Default0", ""), "G1");
}

TEST_F(BusSettingsDlgTest, ReadFromDriverShowsTwoBitMasksAsNoneAndOddOffsetsAsNoItem) {
    driver->SetInitialPortValue0(0x0A);
    // 0x18 sets bits 3 and 4 together. A bit selector can name only one bit, so it falls back to
    // "None".
    driver->SetSdaOutMask(0x18);
    // The address selectors offer offsets 0, 1 and 2. Offset 5 has no item, which shows as index
    // -1 instead of a wrong offset.
    driver->SetSclInPortAdr(5);
    dlg.ReadFromDriver(*driver);
    EXPECT_EQ(dlg.BAdr0Edit->text(), "0A");
    EXPECT_EQ(Text(2), "None");
    EXPECT_EQ(dlg.ComboBox(10)->currentIndex(), -1);
    EXPECT_EQ(dlg.ProfileCb->currentText(), "Philips Standard");

    // An address selector with no item applies as BaseAdr+0.
    dlg.ApplyToDriver(*driver);
    EXPECT_EQ(driver->SclInPortAdr(), 0);
}

TEST_F(BusSettingsDlgTest, ControlsCarryTheirTagsAndItems) {
    EXPECT_EQ(dlg.ProfileCb->property("Tag").toInt(), 0);
    for (int tag = 1; tag <= 15; ++tag) {
        // The boxes are looked up by object name and compared with ComboBox(tag), which ties name,
        // accessor and Tag property to the same number.
        QComboBox* box = dlg.findChild<QComboBox*>(QString("ComboBox%1").arg(tag));
        ASSERT_NE(box, nullptr) << tag;
        EXPECT_EQ(box, dlg.ComboBox(tag));
        EXPECT_EQ(box->property("Tag").toInt(), tag);
        // The column follows from (tag - 1) % 3: 0 is an address box with 3 offsets, 1 a bit box
        // with "None" and eight bits, 2 an inversion box with 2 items. Tag 14 gives 13 % 3 = 1,
        // hence 9.
        const int expectedItems = (tag - 1) % 3 == 0 ? 3 : (tag - 1) % 3 == 1 ? 9 : 2;
        EXPECT_EQ(box->count(), expectedItems) << tag;
    }
    EXPECT_EQ(dlg.ComboBox(2)->itemText(8), "Bit 7");
    EXPECT_EQ(dlg.ComboBox(3)->itemText(1), "Inverted");
    EXPECT_EQ(dlg.ComboBox(13)->itemText(2), "BaseAdr+2");
}

TEST_F(BusSettingsDlgTest, RowsLineUpInColumnsInsideTheDialog) {
    const QRect client(0, 0, 482, 287);
    for (int column = 0; column < 3; ++column) {
        const QRect top = dlg.ComboBox(column + 1)->geometry();
        int lastY = -1;
        for (int row = 0; row < 5; ++row) {
            // Inverse of the tag numbering: row 4, column 2 gives 4 * 3 + 2 + 1 = 15, the last
            // box.
            QComboBox* box = dlg.ComboBox(row * 3 + column + 1);
            // geometry() is relative to the parent widget, so the position is mapped to the dialog
            // before it is compared with the client area.
            const QRect r(box->mapTo(&dlg, QPoint(0, 0)), box->size());
            EXPECT_TRUE(client.contains(r)) << row << "," << column;
            EXPECT_EQ(box->geometry().left(), top.left()) << row << "," << column;
            EXPECT_EQ(box->width(), top.width()) << row << "," << column;
            // Each box must start below the bottom of the one above it, so rows cannot overlap.
            // The start value -1 lets the first row begin at 0.
            EXPECT_GT(r.top(), lastY) << row << "," << column;
            lastY = r.bottom();
        }
    }
    // The designed controls keep to the designed client area; the added buttons sit in the
    // strip below it.
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        // Only direct children are checked, since the geometry of deeper widgets is in their own
        // parent's coordinates. Popups and other windows are skipped for the same reason.
        if (w->isWindow() || w->parentWidget() != &dlg) continue;
        const bool added = w == dlg.RenameBtn || w == dlg.RestoreBtn;
        // QRect::bottom() is top + height - 1, so 286 here, and the added buttons must begin at or
        // below that row while staying inside the real dialog.
        EXPECT_TRUE(added ? dlg.rect().contains(w->geometry()) && w->y() >= client.bottom()
                          : client.contains(w->geometry()))
            << w->objectName().toStdString();
    }
}

TEST_F(BusSettingsDlgTest, TabOrderRunsFromTheProfileBoxThroughTheRowsToCancel) {
    std::vector<QWidget*> expected{dlg.ProfileCb, dlg.SaveAsBtn, dlg.SaveBtn, dlg.DeleteBtn};
    for (int tag = 1; tag <= 15; ++tag)
        expected.push_back(dlg.ComboBox(tag));
    for (QWidget* w : {static_cast<QWidget*>(dlg.BAdr0Edit), static_cast<QWidget*>(dlg.BAdr2Edit),
                       static_cast<QWidget*>(dlg.Button1), static_cast<QWidget*>(dlg.Button2)})
        expected.push_back(w);
    QWidget* w = dlg.ProfileCb;
    for (std::size_t i = 1; i < expected.size(); ++i) {
        // The focus chain also links widgets that do not take the focus, such as plain labels, so
        // these are stepped over as the Tab key would do.
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus)
            w = w->nextInFocusChain();
        EXPECT_EQ(w, expected[i]) << i << ": " << w->objectName().toStdString();
        // Continues from the expected widget, not the one found, so one misplaced control does not
        // make the remaining comparisons fail too.
        w = expected[i];
    }
}

TEST_F(BusSettingsDlgTest, OpensWithTheProfileBoxFocusedAndEnterMeansOk) {
    WhileModal([this] {
        // The focus is settled only once the window is active, so the wait comes before the focus
        // check and the key press.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        EXPECT_EQ(dlg.focusWidget(), dlg.ProfileCb);
        QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
    });
    EXPECT_TRUE(dlg.ExecuteSettings(*driver));
    EXPECT_EQ(ini.ReadString("Profile0", "Default0", ""), "FF"); // OK saved the profile
}

// Escape is tried first and must leave the dialog open, since the Return after it needs an open
// dialog to accept. Showing it again must not clear the edit.
TEST(ProfNameDlg, EnterAcceptsEscapeDoesNotAndTheTextStays) {
    TProfNameDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "New Profile");
    dialog.show();
    dialog.Edit1->setText("Kept");
    QTest::keyClick(dialog.Edit1, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.show();
    EXPECT_EQ(dialog.Edit1->text(), "Kept");
}

// A paste that carries line breaks (a name copied with its line end, a block of text) must not
// reach the settings file as extra lines: there a section header would take over profile 1.
struct PastedLineBreakCase {
    const char* name;
    // Picks the edit from the dialogs passed in. The cases are built before a test's dialogs
    // exist, so they cannot hold a pointer to the edit itself.
    QLineEdit* (*edit)(TBusSettingsDlg&, TProfNameDlg&);
    const char* pasted;
    const char* kept; ///< what the edit then holds and the file stores
    // Section and key under which the kept text is stored after saving.
    const char* section;
    const char* key;
};

void PrintTo(const PastedLineBreakCase& c, std::ostream* os) {
    *os << c.name << ": pasted '" << c.pasted << "'";
}

// The base is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PastedLineBreakTest : public BusSettingsDlgTest,
                            public ::testing::WithParamInterface<PastedLineBreakCase> {};

TEST_P(PastedLineBreakTest, StaysOnOneLineOfTheSettingsFile) {
    const PastedLineBreakCase& c = GetParam();
    QLineEdit* edit = c.edit(dlg, nameDlg);
    edit->clear();
    QGuiApplication::clipboard()->setText(c.pasted);
    edit->paste();
    EXPECT_EQ(edit->text().toStdString(), c.kept);

    if (edit == nameDlg.Edit1) {
        // SaveAs() is not used, because it would replace the pasted text with a name of its own.
        WhileModal([this] { QTest::mouseClick(nameDlg.Button1, Qt::LeftButton); });
        QTest::mouseClick(dlg.SaveAsBtn, Qt::LeftButton);
    } else {
        QTest::mouseClick(dlg.SaveBtn, Qt::LeftButton);
    }
    EXPECT_EQ(ini.ReadString(c.section, c.key, "?"), c.kept);
    // Mir-Tronic has SDA out on bit 4, stored as item 5. A pasted "2=1" that became a line under a
    // [Profile1] header could change that value.
    EXPECT_EQ(ini.ReadInteger("Profile1", "2", -9), 5) << folder.Raw();
    // "X=1" occurs in the pasted name only, so finding it as a line of its own would mean that a
    // line break got through.
    EXPECT_EQ(folder.Contents().find("\nX=1\n"), std::string::npos) << folder.Raw();
}

// The breaks are dropped, not replaced by spaces: the pieces of "Bench", "[Profile1]" and "2=1"
// end up joined. A new name lands in Profile2 behind the two built-in ones, while the defaults are
// saved into the selected Profile0.
INSTANTIATE_TEST_SUITE_P(
    Edits, PastedLineBreakTest,
    ::testing::Values(
        PastedLineBreakCase{
            "ProfileName", [](TBusSettingsDlg&, TProfNameDlg& n) { return n.Edit1; },
            "Bench\n[Profile1]\r\n2=1\nX=1\n", "Bench[Profile1]2=1X=1", "Profiles", "Profile2"},
        PastedLineBreakCase{"DefaultForBaseAdr0",
                            [](TBusSettingsDlg& d, TProfNameDlg&) { return d.BAdr0Edit; }, "c0\r\n",
                            "c0", "Profile0", "Default0"},
        PastedLineBreakCase{"DefaultForBaseAdr2",
                            [](TBusSettingsDlg& d, TProfNameDlg&) { return d.BAdr2Edit; },
                            "3f\n[Profile1]\n2=1\n", "3f[Profile1]2=1", "Profile0", "Default2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The settings file gives back at most 255 bytes of a value. What an edit lets the user type must
// come back whole at the next start, so the limit counts UTF-8 bytes, not characters.
struct LongTextCase {
    const char* name;
    QLineEdit* (*edit)(TBusSettingsDlg&, TProfNameDlg&);
    QString typed;
};

void PrintTo(const LongTextCase& c, std::ostream* os) {
    *os << c.name << ": " << c.typed.size() << " characters typed";
}

class LongTextTest : public BusSettingsDlgTest,
                     public ::testing::WithParamInterface<LongTextCase> {};

TEST_P(LongTextTest, ComesBackWholeAtTheNextStart) {
    const LongTextCase& c = GetParam();
    QLineEdit* edit = c.edit(dlg, nameDlg);
    edit->clear();
    for (const QChar ch : c.typed) // typed one key at a time, as the keyboard sends them
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    const QString kept = edit->text();
    ASSERT_FALSE(kept.isEmpty());
    // Measured in UTF-8 bytes: 127 two-byte characters take 254 bytes and fit, 128 take 256 and do
    // not.
    EXPECT_LE(kept.toUtf8().size(), 255);

    if (edit == nameDlg.Edit1) {
        WhileModal([this] { QTest::mouseClick(nameDlg.Button1, Qt::LeftButton); });
        QTest::mouseClick(dlg.SaveAsBtn, Qt::LeftButton);
    } else {
        QTest::mouseClick(dlg.SaveBtn, Qt::LeftButton);
    }
    // A second dialog on the same ini file plays the next start. It gets no name dialog, as it
    // only loads; a name saved through Save As is the active profile by then and so is the one it
    // shows.
    TBusSettingsDlg next{messages};
    next.SetIniFile(&ini);
    next.LoadProfiles();
    const QString back = edit == nameDlg.Edit1   ? next.ProfileCb->currentText()
                         : edit == dlg.BAdr0Edit ? next.BAdr0Edit->text()
                                                 : next.BAdr2Edit->text();
    EXPECT_EQ(back.toStdString(), kept.toStdString());
}

// The texts are longer than the limit in bytes, though two have fewer than 255 characters: 200
// accented letters make 400 bytes, 130 Cyrillic ones 260. After 127 of the latter one byte is
// free, enough for the final "x" but not for another letter. 254 zeros and "ff" make 256, one too
// many.
INSTANTIATE_TEST_SUITE_P(
    Edits, LongTextTest,
    ::testing::Values(LongTextCase{"AccentedProfileName",
                                   [](TBusSettingsDlg&, TProfNameDlg& n) { return n.Edit1; },
                                   QString(200, QChar(0x00E9))},
                      LongTextCase{"CyrillicProfileName",
                                   [](TBusSettingsDlg&, TProfNameDlg& n) { return n.Edit1; },
                                   QString(130, QChar(0x0416)) + "x"},
                      LongTextCase{"AsciiProfileName",
                                   [](TBusSettingsDlg&, TProfNameDlg& n) { return n.Edit1; },
                                   QString(300, 'n')},
                      LongTextCase{"DefaultForBaseAdr0",
                                   [](TBusSettingsDlg& d, TProfNameDlg&) { return d.BAdr0Edit; },
                                   QString(254, '0') + "ff"},
                      LongTextCase{"DefaultForBaseAdr2",
                                   [](TBusSettingsDlg& d, TProfNameDlg&) { return d.BAdr2Edit; },
                                   QString(300, '0') + "c0"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
