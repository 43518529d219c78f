// The main window's other controls: bus scan, direct output, spin buttons, port and brake.
#include "WindowFixture.h"

#include "platform/Conversion.h"

#include <QToolButton>

namespace kestrin::testing {
namespace {

using WindowControlsTest = WindowFixture;

// Works the main window through its widgets and checks what the user sees, what the driver is set
// to and what is stored. A test calls Make() before it touches the form or the bench, then acts by
// click, key or signal and reads the memos, the status label, the recorded messages and the ini
// values. Choices in the port and brake boxes take effect when the entry ends, and a refused one
// leaves driver and file as they were. Many tests first set a value that the action has to change,
// so that an action without effect cannot pass.
TEST_F(WindowControlsTest, TheBusScanListsExactlyTheDevicesOfTheDefaultBench) {
    Make();
    form->ReceiveMemo->setPlainText("before");
    Click(form->I2CListBtn);
    EXPECT_EQ(Received(), (QStringList{"before", "Dev: 40", "Dev: 90", "Dev: A0", "Dev: AE"}));
}

TEST_F(WindowControlsTest, AFullReceiveMemoEndsTheScanWithAMessage) {
    // Set ahead of Make(), so that the window is made with the small memo.
    receiveMemoCapacity = 3;
    Make();
    form->ReceiveMemo->setPlainText("before");
    Click(form->I2CListBtn);
    // "before" takes one of the three lines, which leaves room for two devices. The third one
    // found, A0, ends the scan and brings the message.
    EXPECT_EQ(Received(), (QStringList{"before", "Dev: 40", "Dev: 90"}));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The receive memo is full."});
}

TEST_F(WindowControlsTest, TabMovesFromTheCommandMemoToSend) {
    Make();
    form->SendMemo->setFocus();
    QTest::keyClick(form->SendMemo, Qt::Key_Tab);
    // The memo is still empty, so Tab moved the focus and was not typed into the text.
    EXPECT_EQ(form->SendMemo->toPlainText(), "");
    EXPECT_TRUE(form->SendBtn->hasFocus());
}

TEST_F(WindowControlsTest, WithSdaHeldLowTheScanSaysSoAndPointsAtFreeStuckBus) {
    Make();
    // The fault comes after Make(), so the window opens on a working bus and the scan is what
    // meets the held line.
    bench->SetSdaLowFault(true);
    // Asks for one beep per error, so that the count checked below can go above zero.
    form->I2C->SetBeepCount(1);
    Click(form->I2CListBtn);
    EXPECT_EQ(Received(), QStringList{"No device answered: I2C Error:SDA low (try Extra/Free "
                                      "stuck bus)"});
    EXPECT_TRUE(form->Label1->text().startsWith("I2C Error:"))
        << form->Label1->text().toStdString();
    EXPECT_TRUE(form->Label1->text().contains("SDA low")) << form->Label1->text().toStdString();
    EXPECT_GT(beeper->Count(), 0);
    EXPECT_TRUE(form->Label1->toolTip().startsWith("SDA is held low."))
        << form->Label1->toolTip().toStdString();
    EXPECT_TRUE(form->Label1->toolTip().contains("Extra/Free stuck bus"));
    EXPECT_TRUE(form->Label1->toolTip().endsWith("Version V1.1.17")) << "the credit line stays";

    // Once the bus works again the hint is the credit line alone.
    bench->SetSdaLowFault(false);
    // The hint changes with the next use of the bus, not when the fault goes away, hence the
    // second scan.
    Click(form->I2CListBtn);
    EXPECT_EQ(form->Label1->text(), "I2C ok.");
    EXPECT_FALSE(form->Label1->toolTip().contains("Free stuck bus"))
        << form->Label1->toolTip().toStdString();
}

TEST_F(WindowControlsTest, AScanThatFindsNothingOnAWorkingBusSaysSo) {
    sim::BenchConfig empty = sim::DefaultBenchConfig();
    empty.devices.clear();
    // The lines work and only the devices are gone. Silence on a good bus is therefore told in the
    // receive memo, while the status label stays at ok.
    Make(std::nullopt, empty);
    form->ReceiveMemo->setPlainText("before");
    Click(form->I2CListBtn);
    EXPECT_EQ(Received(), (QStringList{"before", "No device answered (check the port, the "
                                                 "profile in Extra/Settings and the adapter)"}));
    EXPECT_EQ(form->Label1->text(), "I2C ok.");
}

TEST_F(WindowControlsTest, WithSclHeldLowTheScanNamesTheLineButNotFreeStuckBus) {
    Make();
    bench->SetSclLowFault(true);
    Click(form->I2CListBtn);
    EXPECT_EQ(Received(), QStringList{"No device answered: I2C Error:SCL low"});
    // The usual way to free an I2C bus is to pulse SCL until the device lets go of SDA. That
    // cannot work while SCL itself is held low, so the hint is left out.
    EXPECT_FALSE(form->Label1->toolTip().contains("Free stuck bus"));
}

TEST_F(WindowControlsTest, SetWritesBothRegistersAndShowsWhatReadsBack) {
    Make();
    form->BaseAdr0Edit->setText("1FF");
    form->BaseAdr2Edit->setText("0C");
    Click(form->SetBtn);
    // 1FF is wider than the register: the low byte FF goes out, and the edit is then filled with
    // what reads back.
    EXPECT_EQ(bench->Read(0x378), 0xFF);
    // Only the low four bits are compared, the control outputs of the port. The upper bits need
    // not read back as written, so the edit is checked against a fresh read instead of 0C.
    EXPECT_EQ(bench->Read(0x37A) & 0x0F, 0x0C);
    EXPECT_EQ(form->BaseAdr0Edit->text(), "FF");
    EXPECT_EQ(form->BaseAdr2Edit->text().toStdString(), platform::IntToHex(bench->Read(0x37A), 2));

    // Only the first edit is changed. The second still holds its text from the read back, which
    // has to pass as input again.
    form->BaseAdr0Edit->setText("12");
    Click(form->SetBtn);
    EXPECT_EQ(form->BaseAdr0Edit->text(), "12");
    EXPECT_EQ(bench->Read(0x378), 0x12);
}

TEST_F(WindowControlsTest, AnErrorInTheSecondOutputComesAfterTheFirstWasWritten) {
    Make();
    form->BaseAdr0Edit->setText("12");
    form->BaseAdr2Edit->setText("G");
    Click(form->SetBtn);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"'$0G' is not a valid integer value"});
    EXPECT_EQ(messages.messages[0].caption, "Kestrin");
    // The first register is written before the second text is converted, so 12 is already out when
    // the G is refused. The wrong text stays in its edit for the user to correct.
    EXPECT_EQ(bench->Read(0x378), 0x12);
    EXPECT_EQ(form->BaseAdr2Edit->text(), "G");
}

struct SpinCase {
    const char* name;
    const char* text;
    int caret;
    bool up;
    const char* result;
};

void PrintTo(const SpinCase& c, std::ostream* os) {
    *os << c.name << ": '" << c.text << "' caret " << c.caret << (c.up ? " up" : " down");
}

class WindowSpinTest : public WindowFixture, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(WindowSpinTest, StepsTheByteAtTheCaret) {
    const auto& c = GetParam();
    Make();
    SetCommands(c.text);
    // Placed after the text, as the offset counts in the text just set.
    PlaceCaret(c.caret);
    Click(c.up ? form->SpinButton1->UpButton() : form->SpinButton1->DownButton());
    EXPECT_EQ(form->SendMemo->toPlainText().toStdString(), c.result);
    // Holds for the cases that change nothing too: a spin with no place for a byte stays silent.
    EXPECT_TRUE(messages.messages.empty());
}

// With no byte at the caret the step starts from zero, so up puts in 01 and down FF. A single
// digit comes back as two, which makes the text one character longer.
INSTANTIATE_TEST_SUITE_P(
    Bytes, WindowSpinTest,
    ::testing::Values(SpinCase{"UpA0", "s A0 00", 4, true, "s A1 00"},
                      SpinCase{"DownA0", "s A0 00", 4, false, "s 9F 00"},
                      SpinCase{"UpFF", "s FF p", 4, true, "s 00 p"},
                      SpinCase{"OneDigit", "s 5 p", 3, true, "s 06 p"},
                      SpinCase{"NothingThereUp", "s  p", 2, true, "s 01 p"},
                      SpinCase{"NothingThereDown", "s  p", 2, false, "s FF p"},
                      SpinCase{"AtTheEndBehindABlank", "s A0 ", 5, false, "s A0 FF"},
                      // No hex byte there, and a byte put in would be glued to a letter: the
                      // text stays as it is.
                      SpinCase{"CaretAtTheTextStartBeforeALetter", "s A0", 0, true, "s A0"},
                      SpinCase{"BehindTheFirstLetter", "s A0", 1, true, "s A0"},
                      SpinCase{"BetweenTwoReceives", "s A1 xx p", 6, false, "s A1 xx p"}),
    [](const auto& info) { return std::string(info.param.name); });

// Four steps right take the character behind three digits along; being no digit, it is
// dropped again, so ordinary text never makes the spin raise a conversion error.
TEST_F(WindowControlsTest, ASpinOverThreeDigitsStepsThemWithoutAnError) {
    for (const char* text : {"s 123p", "s A0 123 p"}) {
        Make();
        SetCommands(text);
        // One past the start of the digits, which puts the caret between the 1 and the 2.
        PlaceCaret(static_cast<int>(std::string(text).find("123")) + 1);
        Click(form->SpinButton1->UpButton());
        EXPECT_TRUE(MessageTexts().empty()) << text;
        // 123 + 1 is 124 in hex, of which the low byte 24 is kept: three digits are replaced by
        // two and the rest of the line stays.
        EXPECT_EQ(form->SendMemo->toPlainText().toStdString(),
                  std::string(text).replace(std::string(text).find("123"), 3, "24"));
    }
}

TEST_F(WindowControlsTest, RepeatedSpinStepsKeepCountingTheSameByte) {
    Make();
    SetCommands("s FE p");
    PlaceCaret(4);
    Click(form->SpinButton1->UpButton());
    Click(form->SpinButton1->UpButton());
    // The third step comes from the keyboard with the focus off the memo. FE goes to FF, 00 and 01
    // only if each step leaves the caret where the next one finds the same byte.
    form->SpinButton1->setFocus();
    QTest::keyClick(form->SpinButton1, Qt::Key_Up);
    EXPECT_EQ(form->SendMemo->toPlainText(), "s 01 p");
}

TEST_F(WindowControlsTest, ThePortListHoldsTheBenchPorts) {
    Make();
    ASSERT_EQ(form->PortBox->count(), 1);
    EXPECT_EQ(form->PortBox->itemText(0), "LPT1 0378");
    // The list entry carries the address, but the box shows the bare name, the form in which the
    // choice is stored too.
    EXPECT_EQ(form->PortBox->currentText(), "LPT1");
}

struct PortCase {
    const char* name;
    const char* typed;
    std::int16_t portAdr;
    bus::TLptType port;
    const char* stored;
};

void PrintTo(const PortCase& c, std::ostream* os) {
    *os << c.name << ": typed '" << c.typed << "'";
}

class WindowPortBoxTest : public WindowFixture, public ::testing::WithParamInterface<PortCase> {};

TEST_P(WindowPortBoxTest, EnterAppliesAndStoresTheChoice) {
    const auto& c = GetParam();
    Make();
    form->PortBox->setEditText("278"); // some other port first, so the choice shows
    // Changing the text alone applies nothing, so the handler is called directly.
    form->PortBoxChange();
    // Fatal on failure: were the port still 378, the LPT1 cases would pass without Enter doing
    // anything.
    ASSERT_EQ(form->I2C->PortAdr(), 0x278);
    Enter(form->PortBox, c.typed);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    EXPECT_EQ(form->I2C->PortAdr(), c.portAdr);
    EXPECT_EQ(form->I2C->Port(), c.port);
    EXPECT_EQ(Stored("Port"), c.stored);
    EXPECT_TRUE(form->SendBtn->hasFocus()); // Enter moved the focus on to Send
}

// The driver goes by the address and the file by the text: 378 selects LPT1 but is stored as 378.
// 3BC belongs to no port of the bench and counts as user defined. LPT2 is missing there, which
// gives address 0, yet the choice is accepted and stored.
INSTANTIATE_TEST_SUITE_P(
    Choices, WindowPortBoxTest,
    ::testing::Values(PortCase{"Lpt1", "LPT1", 0x378, bus::TLptType::tlLPT1, "LPT1"},
                      PortCase{"HexOfLpt1", "378", 0x378, bus::TLptType::tlLPT1, "378"},
                      PortCase{"ListItem", "LPT1 0378", 0x378, bus::TLptType::tlLPT1, "LPT1"},
                      PortCase{"TypedAddress", "3BC", 0x3BC, bus::TLptType::tlUserDefined, "3BC"},
                      PortCase{"MissingLpt2", "LPT2", 0, bus::TLptType::tlLPT2, "LPT2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowControlsTest, ThePortBoxRefusesALowerCaseNameAndChangesNothing) {
    Make();
    Enter(form->PortBox, "lpt1");
    // Names match in upper case only, so "lpt1" is tried as a hex address and fails as one. The $0
    // in the message is the hex prefix put in front of the typed text.
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"'$0lpt1' is not a valid integer value"});
    EXPECT_EQ(messages.messages[0].caption, "Kestrin");
    EXPECT_EQ(form->I2C->PortAdr(), 0x378);
    EXPECT_EQ(Stored("Port"), "<absent>");
}

TEST_F(WindowControlsTest, ATypedAddressIsAppliedWhenTheEntryEndsNotAtEachDigit) {
    Make();
    form->PortBox->setFocus(Qt::OtherFocusReason);
    // With the old text selected the typed digits replace it instead of being added to it.
    form->PortBox->lineEdit()->selectAll();
    QTest::keyClicks(form->PortBox, "278");
    // All three digits are in, but the entry has not ended. Applying each digit would have set the
    // addresses 2 and 27 on the way.
    EXPECT_EQ(form->I2C->PortAdr(), 0x378);
    EXPECT_EQ(Stored("Port"), "<absent>");
    form->BaseAdr0Edit->setFocus(Qt::TabFocusReason); // leaving the box ends the entry
    EXPECT_EQ(form->I2C->PortAdr(), 0x278);
    EXPECT_EQ(Stored("Port"), "278");
}

TEST_F(WindowControlsTest, ChoosingAutoCalibratesAndStoresAuto) {
    Make();
    // A value calibration is not expected to give, so the check below shows that the count was
    // really measured anew.
    form->I2C->SetDelayCount(7);
    form->BrakeBox->setEditText("123");
    form->BrakeBox->setCurrentIndex(0);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // has to send it itself.
    emit form->BrakeBox->activated(0);
    const std::int32_t calibrated = form->I2C->DelayCount();
    EXPECT_NE(calibrated, 7);
    EXPECT_GT(calibrated, 0);
    EXPECT_EQ(form->BrakeBox->currentText(), QString("Auto: %1").arg(calibrated));
    // The box shows the measured count, but the file gets only the word. A stored count would be
    // read as text after "Auto:" and not used.
    EXPECT_EQ(Stored("Brake"), "Auto:");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the hourglass is gone again
}

// The list's clocked timings: chosen, each is the driver's timing and is stored as its text;
// a count or "Auto:" afterwards goes back to the delay loop.
TEST_F(WindowControlsTest, ChoosingAClockedTimingClocksTheBusAndStoresItsText) {
    Make();
    ASSERT_EQ(form->BrakeBox->count(), 3);
    // The fast one comes first and the standard one second, so each choice has to change the speed
    // the one before it left.
    const std::pair<int, bus::BusSpeed> choices[] = {{2, bus::BusSpeed::Fast},
                                                     {1, bus::BusSpeed::Standard}};
    for (const auto& [index, speed] : choices) {
        form->BrakeBox->setCurrentIndex(index);
        emit form->BrakeBox->activated(index);
        EXPECT_EQ(form->I2C->Speed(), speed);
        EXPECT_EQ(form->BrakeBox->currentText(), form->BrakeBox->itemText(index));
        EXPECT_EQ(Stored("Brake"), form->BrakeBox->itemText(index).toStdString());
    }
    EXPECT_EQ(form->BrakeBox->itemText(1), "100 kHz");
    EXPECT_EQ(form->BrakeBox->itemText(2), "400 kHz");
    // A typed count leaves the clocked timing and sets the delay in one go. The typed "400 kHz"
    // then shows that the entry works by its text as well as by its place in the list.
    Enter(form->BrakeBox, "500");
    EXPECT_EQ(form->I2C->Speed(), bus::BusSpeed::DelayLoop);
    EXPECT_EQ(form->I2C->DelayCount(), 500);
    Enter(form->BrakeBox, "400 kHz");
    EXPECT_EQ(form->I2C->Speed(), bus::BusSpeed::Fast);
    Enter(form->BrakeBox, "auto");
    EXPECT_EQ(form->I2C->Speed(), bus::BusSpeed::DelayLoop);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(WindowControlsTest, TypingAutoAndEnterCalibratesToo) {
    Make();
    form->I2C->SetDelayCount(7);
    // Typed in lower case and without the colon; the box and the file still get the full "Auto:"
    // form.
    Enter(form->BrakeBox, "auto");
    const std::int32_t calibrated = form->I2C->DelayCount();
    EXPECT_NE(calibrated, 7);
    EXPECT_EQ(form->BrakeBox->currentText(), QString("Auto: %1").arg(calibrated));
    EXPECT_EQ(Stored("Brake"), "Auto:");
    EXPECT_TRUE(messages.messages.empty());
}

struct BrakeCase {
    const char* name;
    const char* typed;
    std::int32_t delay;
    const char* stored;
};

void PrintTo(const BrakeCase& c, std::ostream* os) {
    *os << c.name << ": typed '" << c.typed << "'";
}

class WindowBrakeBoxTest : public WindowFixture, public ::testing::WithParamInterface<BrakeCase> {};

TEST_P(WindowBrakeBoxTest, EnterAppliesTheDelay) {
    const auto& c = GetParam();
    Make();
    Enter(form->BrakeBox, c.typed);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    EXPECT_EQ(form->I2C->DelayCount(), c.delay);
    // The number is stored in decimal whatever way it was typed: "$10" goes to the file as 16,
    // while the box goes on showing "$10".
    EXPECT_EQ(Stored("Brake"), c.stored);
    EXPECT_EQ(form->BrakeBox->currentText(), c.typed); // the box keeps the text as typed
}

INSTANTIATE_TEST_SUITE_P(Delays, WindowBrakeBoxTest,
                         ::testing::Values(BrakeCase{"Decimal", "500", 500, "500"},
                                           BrakeCase{"Dollar", "$10", 16, "16"},
                                           BrakeCase{"Zero", "0", 0, "0"},
                                           BrakeCase{"Top", "65535", 65535, "65535"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowControlsTest, TheBrakeBoxRefusesWhatIsNoDelayAndKeepsTheOldOne) {
    Make();
    // Applied directly to the driver, not through the box, so nothing is stored yet and the absent
    // key below shows that no refusal wrote one.
    form->I2C->SetDelayCount(9);
    // Text that is no number gets the conversion message, a number outside 0..65535 the range.
    const std::pair<const char*, const char*> refusals[] = {
        {"fast", "' is not a valid integer value"},
        {"-1", "' is out of range: the I2C brake takes 0 to 65535, or Auto."},
        {"65536", "' is out of range: the I2C brake takes 0 to 65535, or Auto."},
        {"12x", "' is not a valid integer value"}};
    // `says` begins with the closing quote, so the expected text is an opening quote, the typed
    // text and then `says`. "-1" and "65536" are numbers and get the range message, whereas "12x"
    // is refused as a whole and not read as 12.
    for (const auto& [typed, says] : refusals) {
        // The recorded messages pile up, and the check compares the whole list, so each round has
        // to start with an empty one.
        messages.messages.clear();
        Enter(form->BrakeBox, typed);
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{"'" + std::string(typed) + says});
        EXPECT_EQ(form->I2C->DelayCount(), 9) << typed;
        EXPECT_EQ(Stored("Brake"), "<absent>") << typed;
    }
}

TEST_F(WindowControlsTest, EscAnywhereIsTheCancelKey) {
    Make();
    // Cleared first, so that the true below can only come from the key.
    form->Cancelled = false;
    form->BaseAdr0Edit->setFocus();
    // Sent to an edit that has the focus, not to the window, to show that the key gets through
    // from a child control.
    QTest::keyClick(form->BaseAdr0Edit, Qt::Key_Escape);
    EXPECT_TRUE(form->Cancelled);
    EXPECT_FALSE(form->I2C->BusActive());
}

TEST_F(WindowControlsTest, EnterInAnEditClicksTheDefaultButton) {
    Make();
    SetCommands("s A0 p");
    PlaceCaret(0);
    form->BaseAdr0Edit->setFocus();
    QTest::keyClick(form->BaseAdr0Edit, Qt::Key_Return);
    // The edit belongs to Set, yet Enter runs the command line: the default button is Send.
    EXPECT_EQ(Received(), QStringList{"sA0+p "});
}

TEST_F(WindowControlsTest, AltSClicksSendThoughSetShowsTheSameLetter) {
    Make();
    SetCommands("s A0 p");
    PlaceCaret(0);
    form->SendMemo->setFocus();
    form->BaseAdr0Edit->setText("zz"); // a Set would report this text
    QTest::keyClick(form->SendMemo, Qt::Key_S, Qt::AltModifier);
    // The button's click comes after its short pressed look.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Received().isEmpty(); }));
    EXPECT_EQ(Received(), QStringList{"sA0+p "});
    // Had Alt+S reached Set, "zz" would have failed to convert and left a message here.
    EXPECT_TRUE(messages.messages.empty());
}

// Extra/Settings opens the pin settings dialog; its tests are with the profiles.
TEST_F(WindowControlsTest, TheMenuCommandOfALaterWindowSaysSo) {
    Make();
    // Triggers the menu action itself, with no need to open the menu. The only effect checked is
    // the one message.
    form->Dump1->trigger();
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{console::kNoDumpWindowText}));
}

} // namespace
} // namespace kestrin::testing
