// The dump window as a desktop tool: what its status line says about a silent device and a
// finished job, the progress dialog's keys, and a text column that the scroll bar leaves whole.
#include "dump/TDumpForm.h"

#include "desktop/WidgetMessageService.h"
#include "dump/ByteProgressDialog.h"
#include "support/EepromBench.h"
#include "support/FakeMessageService.h"
#include "support/ImageDir.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <vector>

namespace kestrin::dump {
namespace {

using testing::Count;
using testing::EepromBench;

class DumpWindowHabits : public ::testing::Test, protected testing::ImageDir {
  protected:
    void SetUp() override {
        form = std::make_unique<TDumpForm>(DumpFormServices{messages, rig.pollTicks},
                                           Path("kestrin.ini"));
        form->SetI2C(rig.driver.get());
    }
    void Read(const char* size, const char* adr, int type = 0) {
        form->SizeEdit->setText(size);
        form->AdrEdit->setText(adr);
        form->SetTypeIndex(type);
        form->ReadBtn->click();
        (void)form->HexGrid1->grab(); // the paint reads the bytes
    }
    /// Runs `press` on the progress dialog at its first chance, from inside the job.
    void AtProgress(std::function<void(QProgressDialog&)> press) {
        QTimer::singleShot(0, form.get(), [this, press] {
            auto* progress = form->findChild<QProgressDialog*>();
            ASSERT_NE(progress, nullptr);
            // Keys reach a dialog's shortcuts only while it is the active window.
            progress->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(progress));
            press(*progress);
        });
    }

    EepromBench rig;
    testing::FakeMessageService messages;
    std::unique_ptr<TDumpForm> form;
};

TEST_F(DumpWindowHabits, EnterInTheProgressDialogDoesNotCancelTheLoadAndEscDoes) {
    Read("64", "A0");
    const std::vector<std::uint8_t> image(64, 0x5A);
    messages.fileAnswers.push_back(WriteFile("enter.bin", image).string());
    AtProgress([](QProgressDialog& progress) { QTest::keyClick(&progress, Qt::Key_Return); });
    form->Load1Click();
    const auto memory = rig.Eeprom(0xA0).Memory();
    EXPECT_EQ(std::vector<std::uint8_t>(memory.begin(), memory.begin() + 64), image);

    messages.fileAnswers.push_back(WriteFile("esc.bin", std::vector<std::uint8_t>(64, 1)).string());
    AtProgress([](QProgressDialog& progress) { QTest::keyClick(&progress, Qt::Key_Escape); });
    form->Load1Click();
    EXPECT_NE(rig.Eeprom(0xA0).Memory()[63], 1); // stopped before the last byte
}

TEST_F(DumpWindowHabits, AnEditOnASilentDeviceDoesNotWaitOutTheWritesPollingTime) {
    Read("16", "50");
    const std::int64_t before = rig.clock.Now();
    form->HexGrid1SetHexValue(form->HexGrid1, 3, 0x55);
    const std::int64_t waitedMs = (rig.clock.Now() - before) / 1'000'000;
    EXPECT_LT(waitedMs, 50); // the polling after a write would hold the window 500 ms
    EXPECT_EQ(Count(rig.Wire(), "S 50- P"), 1);
    EXPECT_EQ(form->StatusText(), "50: no acknowledge, byte 03 not written");
}

TEST_F(DumpWindowHabits, ASilentAddressIsSaidSoWhileTheGridShowsFF) {
    Read("16", "50");
    EXPECT_EQ(form->StatusText(), "50: no acknowledge");
    EXPECT_EQ(form->HexGrid1->CellText(1, 1), "FF");
    // A device that answers clears it; an erased chip reads FF without a word.
    Read("16", "A0");
    EXPECT_EQ(form->HexGrid1->CellText(1, 1), "FF");
    EXPECT_EQ(form->StatusText(), "");
}

TEST_F(DumpWindowHabits, AnEditOnADeviceThatAnswersSaysNothing) {
    Read("16", "A0");
    form->HexGrid1SetHexValue(form->HexGrid1, 3, 0x55);
    EXPECT_EQ(rig.Eeprom(0xA0).Memory()[3], 0x55);
    EXPECT_EQ(form->StatusText(), "");
}

TEST_F(DumpWindowHabits, AFinishedLoadOrSaveSaysWhatItDidOnTheStatusLine) {
    Read("32", "A0");
    messages.fileAnswers.push_back(WriteFile("ten.bin", std::vector<std::uint8_t>(10, 7)).string());
    form->Load1Click();
    EXPECT_EQ(form->StatusText(), "Loaded 10 bytes from ten.bin");
    EXPECT_EQ(form->StatusLine->toolTip().toStdString(), Path("ten.bin").string());

    messages.fileAnswers.push_back(Path("saved.bin").string());
    form->Save1Click();
    EXPECT_EQ(form->StatusText(), "Saved 32 bytes to saved.bin");

    // On a device that does not answer, neither passes for a done job.
    Read("32", "50");
    messages.fileAnswers.push_back(Path("ten.bin").string());
    form->Load1Click();
    (void)form->HexGrid1->grab(); // the repaint after the load reads the device again
    EXPECT_EQ(form->StatusText(), "50: no acknowledge, nothing of ten.bin written");
    messages.fileAnswers.push_back(Path("silent.bin").string());
    form->Save1Click();
    EXPECT_EQ(form->StatusText(), "Saved 32 bytes to silent.bin, all FF: 50 did not acknowledge");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(DumpWindowHabits, ACancelledLoadSaysHowFarItGot) {
    Read("64", "A0");
    messages.fileAnswers.push_back(WriteFile("esc.bin", std::vector<std::uint8_t>(64, 1)).string());
    AtProgress([](QProgressDialog& progress) { QTest::keyClick(&progress, Qt::Key_Escape); });
    form->Load1Click();
    EXPECT_TRUE(form->StatusText().startsWith("Load stopped after "))
        << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusText().endsWith(" of 64 bytes from esc.bin"))
        << form->StatusText().toStdString();
}

struct WidthCase {
    int fontPixels;
    const char* size;
};

void PrintTo(const WidthCase& c, std::ostream* out) {
    *out << c.fontPixels << " px, Bytes " << c.size;
}

class TextColumnWidth : public DumpWindowHabits, public ::testing::WithParamInterface<WidthCase> {};

// The text column ends where the window's width ends, beside the scroll bar, not under it.
TEST_P(TextColumnWidth, HoldsTheWholeTextColumnBesideTheScrollBar) {
    const WidthCase& c = GetParam();
    QFont font = form->HexGrid1->font();
    font.setPixelSize(c.fontPixels);
    form->HexGrid1->setFont(font);
    form->show();
    Read(c.size, "A0");
    QApplication::processEvents();
    QHeaderView* top = form->HexGrid1->horizontalHeader();
    const int textCol = form->HexGrid1->ColCount() - 2; // the last model column
    const int textRight = top->sectionViewportPosition(textCol) + top->sectionSize(textCol);
    EXPECT_LE(textRight, form->HexGrid1->viewport()->width());
    EXPECT_EQ(form->HexGrid1->horizontalScrollBar()->maximum(), 0);
    // And the column itself holds its sixteen characters in the grid's font.
    const int sixteen = QFontMetrics(font).horizontalAdvance(QString(16, QChar(0xFF)));
    EXPECT_GE(top->sectionSize(textCol), sixteen + 2);
    form->hide();
}

INSTANTIATE_TEST_SUITE_P(DumpWindowHabits, TextColumnWidth,
                         ::testing::Values(WidthCase{13, "256"}, WidthCase{13, "32767"},
                                           WidthCase{16, "256"}, WidthCase{20, "256"},
                                           WidthCase{20, "32767"}, WidthCase{24, "2048"},
                                           WidthCase{9, "256"}));

} // namespace
} // namespace kestrin::dump

namespace kestrin::dump {
namespace {

TEST(ByteProgress, TheLabelGainsTheSpeedAndTimeLeftOnceTheyAreKnown) {
    testing::ScriptedTicks ticks({1000, 1100, 3000});
    ByteProgressDialog progress(nullptr, "Writing", 1000, ticks);
    EXPECT_EQ(progress.LabelText(), "Writing byte 0 of 1000");
    EXPECT_TRUE(progress.Step(10));
    EXPECT_EQ(progress.LabelText(), "Writing byte 10 of 1000");
    EXPECT_TRUE(progress.Step(500));
    EXPECT_EQ(progress.LabelText(), "Writing byte 500 of 1000\n250 bytes/s, 0:02 left");
    EXPECT_EQ(progress.Dialog().labelText(), progress.LabelText());
    // Wide enough for its caption in a window manager's title bar.
    EXPECT_GE(progress.Dialog().minimumWidth(),
              platform::CaptionRoom(progress.Dialog().windowTitle()));
    progress.Dialog().show();
    EXPECT_GE(progress.Dialog().width(), platform::CaptionRoom(progress.Dialog().windowTitle()));
}

TEST(ByteProgress, ShowsAtMostEveryFiftyMillisecondsAndAlwaysTheLastByte) {
    // Started at 0; steps at 10, 40, 60, 70 and 75 ms.
    testing::ScriptedTicks ticks({0, 10, 40, 60, 70, 75});
    ByteProgressDialog progress(nullptr, "Reading", 100, ticks);
    const auto shown = [&] { return progress.Dialog().labelText().toStdString(); };
    EXPECT_TRUE(progress.Step(1));
    EXPECT_EQ(shown(), "Reading byte 1 of 100") << "the first step is shown";
    EXPECT_TRUE(progress.Step(2));
    EXPECT_EQ(shown(), "Reading byte 1 of 100") << "30 ms later";
    EXPECT_TRUE(progress.Step(3));
    EXPECT_EQ(shown(), "Reading byte 3 of 100") << "50 ms later";
    EXPECT_EQ(progress.Dialog().value(), 3);
    EXPECT_TRUE(progress.Step(4));
    EXPECT_EQ(shown(), "Reading byte 3 of 100");
    EXPECT_EQ(progress.Dialog().value(), 3);
    // A cancel is seen at the very next step, whether it shows or not.
    progress.Dialog().cancel();
    EXPECT_FALSE(progress.Step(99));
    EXPECT_TRUE(progress.Dialog().wasCanceled());
}

TEST(ByteProgress, TheLastByteIsShownWhenItComesSoonAfterTheStepBefore) {
    testing::ScriptedTicks ticks({0, 10, 11});
    ByteProgressDialog progress(nullptr, "Writing", 2, ticks);
    EXPECT_TRUE(progress.Step(1));
    EXPECT_TRUE(progress.Step(2));
    EXPECT_EQ(progress.Dialog().labelText().toStdString(), "Writing byte 2 of 2");
    EXPECT_EQ(progress.Dialog().value(), 2);
}

/// Esc and the Close keys end the dump window as File/Exit does; Esc in a cell's editor ends
/// only the editing.
TEST_F(DumpWindowHabits, EscAndCtrlWCloseTheWindow) {
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence("Ctrl+W")}) {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->HexGrid1->setFocus();
        const QKeyCombination key = keys[0];
        QTest::keyClick(form->HexGrid1, key.key(), key.keyboardModifiers());
        EXPECT_FALSE(form->isVisible()) << keys.toString().toStdString();
    }
}

TEST_F(DumpWindowHabits, EscInACellsEditorLeavesTheWindowOpen) {
    Read("16", "A0");
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->HexGrid1->setFocus();
    form->HexGrid1->SetAdr(0);
    QTest::keyClick(form->HexGrid1, Qt::Key_A); // a typed digit opens the cell's editor
    auto* editor = form->HexGrid1->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
}

} // namespace
} // namespace kestrin::dump
