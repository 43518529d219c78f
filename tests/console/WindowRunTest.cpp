// Runs of command lines in the main window: Enter, selections, Send All, Repeat and Cancel.
#include "WindowFixture.h"

#include "sim/Eeprom.h"

namespace kestrin::testing {
namespace {

using WindowRunTest = WindowFixture;

// The expected text is compared whole, so the blank after the stop counts too. Each byte carries
// its acknowledge: "+" for yes and "-" for no. The last "x" before the stop is answered with "-",
// which gives "rFF-p ".
TEST_F(WindowRunTest, ATypedLineAndEnterGiveItsResultLine) {
    Make();
    form->SendMemo->setFocus();
    QTest::keyClicks(form->SendMemo, "s A0 00 s A1 x x p");
    QTest::keyClick(form->SendMemo, Qt::Key_Return);
    EXPECT_EQ(Received(), QStringList{"sA0+ 00+ sA1+ rFF+ rFF-p "});
    // Enter sent the line and put no line break into the memo.
    EXPECT_EQ(form->SendMemo->toPlainText(), "s A0 00 s A1 x x p");
    EXPECT_EQ(form->Label1->text(), "I2C ok.");
}

// After Ctrl+Enter the caret sits in the second line, so the plain Enter that follows runs "s 90
// p" alone. With both lines run, "sA0+p " would come first.
TEST_F(WindowRunTest, CtrlEnterBreaksTheLineAndSendsNothing) {
    Make();
    form->SendMemo->setFocus();
    QTest::keyClicks(form->SendMemo, "s A0 p");
    QTest::keyClick(form->SendMemo, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(form->SendMemo, "s 90 p");
    EXPECT_EQ(form->SendMemo->toPlainText(), "s A0 p\ns 90 p");
    EXPECT_TRUE(Received().isEmpty());
    QTest::keyClick(form->SendMemo, Qt::Key_Return);
    EXPECT_EQ(Received(), QStringList{"s90+p "}); // only the caret's line
}

TEST_F(WindowRunTest, ASelectionRunsEachLineItTouches) {
    Make();
    // Each command is six characters and a break, so the lines start at offsets 0, 7, 14 and 21.
    // Offset 9 therefore lies inside "s 40 p", and 21 is the first position of "s 42 p", which
    // still counts as touched.
    SetCommands("s A0 p\ns 40 p\ns 90 p\ns 42 p\n");
    // From inside line 1 to the very start of line 3: lines 1, 2 and 3.
    Select(9, 21);
    Click(form->SendBtn);
    EXPECT_EQ(Received(), (QStringList{"s40+p ", "s90+p ", "s42-p "}));
}

TEST_F(WindowRunTest, SendAllRunsEveryLineAndWritesNothingForBlankAndCommentLines) {
    Make();
    SetCommands("s A0 p\n\n; the sensor\n   \ns 90 p ; answers\ns AE p");
    // Without Send All, a caret here and no selection would run just the first line. The three
    // results below therefore come from the check box.
    PlaceCaret(0);
    form->SendAllCB->setChecked(true);
    Click(form->SendBtn);
    EXPECT_EQ(Received(), (QStringList{"sA0+p ", "s90+p ", "sAE+p "}));
    EXPECT_EQ(pump->count, 6); // pumped after every line of the range, executed or not
}

// The pass has three lines, so pumps 1 to 3 belong to the first pass and 4 to 6 to the second.
// "earlier line" lies above the run's own lines and must survive the rewriting.
TEST_F(WindowRunTest, RepeatRewritesItsLinesInPlaceAndCancelEndsItAfterThePass) {
    Make();
    form->ReceiveMemo->setPlainText("earlier line");
    SetCommands("s A0 p\n; note\ns 40 p\n");
    form->SendAllCB->setChecked(true);
    bool buttonsOffDuringRun = true;
    pump->onPump = [&](int count) {
        buttonsOffDuringRun =
            buttonsOffDuringRun && !form->SendBtn->isEnabled() && !form->SendRepeatBtn->isEnabled();
        // After the first pass, a changed line counts from the next pass on.
        if (count == 3) {
            // Selects the first block without its break, so the insertion replaces "s A0 p" and
            // leaves the number of lines as it was.
            QTextCursor cursor(form->SendMemo->document()->findBlockByNumber(0));
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText("s A2 p");
        }
        if (count == 4) Click(form->I2CCancelBtn); // in the second pass, at its first line
    };
    Click(form->SendRepeatBtn);
    EXPECT_EQ(pump->count, 6); // the second pass still ran to its last line
    // Two passes leave one pair of results, since the second overwrites the first. "sA2-p " stands
    // where "sA0+p " was and shows that the edited text was read again.
    EXPECT_EQ(Received(), (QStringList{"earlier line", "sA2-p ", "s40+p "}));
    EXPECT_TRUE(buttonsOffDuringRun);
    EXPECT_TRUE(form->SendBtn->isEnabled());
    EXPECT_TRUE(form->SendRepeatBtn->isEnabled());
    EXPECT_FALSE(form->Running());
}

TEST_F(WindowRunTest, CancelAtLineThreeOfTenLetsThePassRunToItsLastLine) {
    Make();
    QString commands;
    for (int i = 0; i < 10; ++i)
        commands += "s A0 p\n";
    SetCommands(commands);
    form->SendAllCB->setChecked(true);
    pump->onPump = [&](int count) {
        if (count == 3) Click(form->I2CCancelBtn);
    };
    // Cancel comes at pump 3 of 10. A run that stopped at once would give 3, and one that ignored
    // Cancel would go on past 10, so exactly 10 means that the pass was finished and no other
    // begun.
    Click(form->SendRepeatBtn);
    EXPECT_EQ(pump->count, 10);
    EXPECT_EQ(Received().size(), 10);
    EXPECT_TRUE(form->SendBtn->isEnabled());
    EXPECT_TRUE(form->SendRepeatBtn->isEnabled());
}

// One way to stop a Send run: how its ten lines are chosen, combined with how the user cancels.
// The four combinations must behave alike.
struct SendCancelCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    // False means that the lines are chosen by a selection over the whole memo.
    bool sendAll;
    bool byEsc;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failure would print the case as raw bytes.
void PrintTo(const SendCancelCase& c, std::ostream* out) {
    *out << c.name;
}

class SendCancelTest : public WindowFixture,
                       public ::testing::WithParamInterface<SendCancelCase> {};

// Send differs from Repeat here: it ends after the line in progress and does not finish its range,
// so pump 3 is the last one.
TEST_P(SendCancelTest, CancelOrEscStopsASendRunAfterTheCurrentLine) {
    const SendCancelCase& c = GetParam();
    Make();
    QString commands;
    for (int i = 0; i < 10; ++i)
        commands += "s A0 p\n";
    SetCommands(commands);
    form->SendAllCB->setChecked(c.sendAll);
    // Ten lines of seven characters make 70, so the selection runs from 0 to 70 and covers them
    // all.
    if (!c.sendAll) Select(0, static_cast<int>(commands.size()));
    pump->onPump = [&](int count) {
        if (count != 3) return;
        if (c.byEsc) {
            QTest::keyClick(form->SendMemo, Qt::Key_Escape);
        } else {
            Click(form->I2CCancelBtn);
        }
    };
    Click(form->SendBtn);
    EXPECT_EQ(pump->count, 3);
    // The lines that ran keep their result lines.
    EXPECT_EQ(Received(), (QStringList{"sA0+p ", "sA0+p ", "sA0+p "}));
    EXPECT_TRUE(form->SendBtn->isEnabled());
    EXPECT_FALSE(form->Running());

    // The next run starts afresh.
    pump->onPump = nullptr;
    // No Cancel comes this time, so all ten lines run and are appended to the three kept ones: 3 +
    // 10 = 13. A cancel request left over from the first run would cut this short.
    Click(form->SendBtn);
    EXPECT_EQ(Received().size(), 13);
}

INSTANTIATE_TEST_SUITE_P(WindowRunTest, SendCancelTest,
                         ::testing::Values(SendCancelCase{"SendAllByCancel", true, false},
                                           SendCancelCase{"SendAllByEsc", true, true},
                                           SendCancelCase{"SelectionByCancel", false, false},
                                           SendCancelCase{"SelectionByEsc", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two lines make a pass, so pump 3 is the first line of the second pass and pump 4 its last. A
// second run started by the Enter at pump 1 would add pumps and result lines to these counts.
TEST_F(WindowRunTest, EscCancelsARepeatRunAndEnterDuringTheRunStartsNoSecondOne) {
    Make();
    SetCommands("s A0 p\ns 40 p\n");
    form->SendAllCB->setChecked(true);
    pump->onPump = [&](int count) {
        if (count == 1) QTest::keyClick(form->SendMemo, Qt::Key_Return);
        if (count == 3) QTest::keyClick(form->SendMemo, Qt::Key_Escape);
    };
    Click(form->SendRepeatBtn);
    EXPECT_EQ(pump->count, 4);
    EXPECT_EQ(Received(), (QStringList{"sA0+p ", "s40+p "}));
}

// A line that leans on a rule a slip easily trips gets its result as always, and below it a
// comment naming the column; Repeat rewrites both in place.
TEST_F(WindowRunTest, ALineThatLeansOnATrickyRuleGetsANoticeBelowItsResult) {
    Make();
    SetCommands("s A0 00p\ns 90 00 s 91 x x p\ns 40 xx\n");
    form->SendAllCB->setChecked(true);
    Click(form->SendBtn);
    // Three commands give five memo lines, as the first and third bring a notice. Columns count
    // from 1: in "s A0 00p" the "p" is character 8, and in "s 40 xx" the second "x" is character
    // 7.
    const QStringList once{
        "sA0+p 00-p ",
        "; column 8: the \"p\" in \"00p\" stops the byte before it (A0), not this one; write "
        "\"00 p\"",
        "s90+ 00+ s91+ r19+ r00-p ", "s40+ rFF-p ",
        "; column 7: \"xx\" is one byte to receive; write \"x x\" for two"};
    EXPECT_EQ(Received(), once);
    EXPECT_TRUE(messages.messages.empty());

    form->ReceiveMemo->clear();
    pump->onPump = [&](int count) {
        if (count == 4) Click(form->I2CCancelBtn); // in the second pass
    };
    Click(form->SendRepeatBtn);
    EXPECT_EQ(pump->count, 6);
    // The second pass must replace five lines, not three. If notices were left out of the count,
    // the two passes would overlap or pile up.
    EXPECT_EQ(Received(), once);
}

TEST_F(WindowRunTest, ARepeatRunAppendsAgainAfterTheReceiveMemoWasCleared) {
    Make();
    SetCommands("s A0 p\n");
    form->ReceiveMemo->setPlainText("a\nb");
    pump->onPump = [&](int count) {
        if (count == 1) form->ReceiveMemo->clear();
        if (count == 2) Click(form->I2CCancelBtn);
    };
    // Send All is off, so the run covers the caret's line. It has to be the command and not the
    // empty line after the break; then each pump ends a pass of one line.
    PlaceCaret(0);
    Click(form->SendRepeatBtn);
    // Base was 2 lines; after the clear the memo is shorter than that, so the line is appended.
    EXPECT_EQ(Received(), QStringList{"sA0+p "});
}

// With no line to run there is no pump either, so Cancel could never be clicked. The run has to
// notice the empty range by itself or it would loop for good.
TEST_F(WindowRunTest, ARepeatRunOverNoLineEndsAtOnce) {
    Make();
    form->SendAllCB->setChecked(true);
    Click(form->SendRepeatBtn);
    EXPECT_FALSE(form->Running());
    EXPECT_TRUE(form->SendRepeatBtn->isEnabled());
    EXPECT_EQ(pump->count, 0);
}

TEST_F(WindowRunTest, ARepeatRunEndsAtASyntaxErrorAfterOneBox) {
    Make();
    SetCommands("s A0 p\ns A0 q p\ns 40 p\n");
    form->SendAllCB->setChecked(true);
    pump->onPump = [&](int count) {
        if (count > 20) Click(form->I2CCancelBtn); // would end a run that went on and on
    };
    Click(form->SendRepeatBtn);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Syntaxerror\ncolumn 6: 'q'");
    EXPECT_EQ(messages.messages[0].caption, "Syntax?");
    EXPECT_EQ(Received(), QStringList{"sA0+p "});
    // One pump for the good line and one for the bad one; "s 40 p" is never reached. The limit of
    // 20 in the hook only keeps a failing test from hanging.
    EXPECT_EQ(pump->count, 2);
}

// Unlike Repeat, a Send run reports the bad line and carries on. That line leaves no partial
// result, although "s A0" before the "q" is well formed.
TEST_F(WindowRunTest, ASendRunGoesOnAfterASyntaxError) {
    Make();
    SetCommands("s A0 q\ns 40 p\n");
    form->SendAllCB->setChecked(true);
    Click(form->SendBtn);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Syntaxerror\ncolumn 6: 'q'");
    EXPECT_EQ(messages.messages[0].caption, "Syntax?");
    EXPECT_EQ(Received(), QStringList{"s40+p "});
}

TEST_F(WindowRunTest, ALineWhoseCutWouldDropCommandsIsNotSentAndTheStatusSaysWhy) {
    Make();
    const QString blanks(250, ' ');
    // Cut at 255 characters, "61" would go to the chip as 06.
    SetCommands("s A0 p\ns A0 00" + blanks + "61 p\ns 90 p\ns 40 p" + blanks + "   ; note\n");
    form->SendAllCB->setChecked(true);
    Click(form->SendBtn);
    EXPECT_EQ(Received(), (QStringList{"sA0+p ", "s90+p ", "s40+p "}));
    EXPECT_EQ(form->Label1->text(), "Line 2 not sent: longer than 255 characters, with more than "
                                    "blanks or a comment after the 255th");
    EXPECT_TRUE(messages.messages.empty()) << "no Syntax? box for it";
    EXPECT_EQ(bench->EepromAt(0xA0)->Memory()[0], 0xFF) << "nothing was written";
}

TEST_F(WindowRunTest, AConversionErrorEndsTheRunAndKeepsTheLinesBefore) {
    Make();
    SetCommands("s A0 p\ns 123456789 p\ns 40 p\n");
    form->SendAllCB->setChecked(true);
    Click(form->SendBtn);
    EXPECT_EQ(Received(), QStringList{"sA0+p "});
    // The message shows the digits as typed with "$0" in front. Nine hex digits do not fit into 32
    // bits. Unlike a syntax error, this one ends even a Send run, so "s 40 p" gives no result.
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"'$0123456789' is not a valid integer value"});
    EXPECT_EQ(messages.messages[0].caption, "Kestrin");
    EXPECT_TRUE(form->SendBtn->isEnabled());
    EXPECT_TRUE(form->SendRepeatBtn->isEnabled());
}

TEST_F(WindowRunTest, AFullReceiveMemoIsClearedAndTheRunGoesOn) {
    receiveMemoCapacity = 2;
    Make();
    // Four results meet room for two: "sA0+p " and "s40+p " fill the memo, "s90+p " is lost with
    // the clearing, and "sAE+p " is the first in the emptied memo.
    SetCommands("s A0 p\ns 40 p\ns 90 p\ns AE p\n");
    form->SendAllCB->setChecked(true);
    Click(form->SendBtn);
    // The third result found the memo full: it was cleared and that result dropped.
    EXPECT_EQ(Received(), QStringList{"sAE+p "});
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(WindowRunTest, FileExitAndTheCloseBoxEndARepeatRunAfterItsPass) {
    for (const bool viaMenu : {true, false}) {
        Make();
        SetCommands("s A0 p\ns 40 p\n");
        form->SendAllCB->setChecked(true);
        pump->onPump = [&](int count) {
            if (count != 1) return;
            if (viaMenu) {
                form->Exit1->trigger();
            } else {
                form->close();
            }
        };
        Click(form->SendRepeatBtn);
        EXPECT_EQ(pump->count, 2) << (viaMenu ? "File/Exit" : "close box");
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(form->Running());
    }
}

} // namespace
} // namespace kestrin::testing

namespace kestrin::testing {
namespace {

/// The default bench with a device at 30 that holds SCL low for a second after each byte.
sim::BenchConfig BenchWithSlowDevice() {
    sim::BenchConfig config = sim::DefaultBenchConfig();
    // Address 30 is used by no device of the default bench, so the added one answers alone.
    sim::DeviceConfig slow = sim::MakeDevice("STRETCH", 0x30);
    slow.holdUs = 1'000'000;
    config.devices.push_back(slow);
    return config;
}

// Waiting for the slow device pumps events, and a click handled there could put a second transfer
// on the bus in the middle of the first. The hook tries both a run and a scan and counts the line
// changes they cause.
TEST_F(WindowRunTest, NoRunOrScanStartsInsideAnotherTransfersWait) {
    Make(std::nullopt, BenchWithSlowDevice());
    int pumps = 0;
    std::uint64_t changesDuringPumps = 0;
    pump->onPump = [&](int) {
        ++pumps;
        const auto before = bench->LineChangeCount();
        SetCommands("s A0 00 p");
        // Calls the handler directly, so a disabled button cannot hide a missing check in the
        // handler itself.
        form->SendBtnClick(form->SendBtn);
        form->I2CListBtnClick();
        // Only changes between the two readings are added, so the slow transfer's own activity on
        // the lines stays out of the sum.
        changesDuringPumps += bench->LineChangeCount() - before;
        form->I2C->CancelTransfer();
    };
    // Another window's transfer (the dump window's, say) to the slow device.
    std::array<std::uint8_t, 1> data{0x55};
    form->I2C->WriteBytes(0x30, 0x00, 1, data);
    pump->onPump = nullptr;
    // Without at least one pump the hook never ran, and the zero below would prove nothing.
    ASSERT_GE(pumps, 1);
    EXPECT_EQ(changesDuringPumps, 0u);
    EXPECT_TRUE(Received().isEmpty());
}

} // namespace
} // namespace kestrin::testing
