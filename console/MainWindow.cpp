#include "console/MainWindow.h"

#include "about/TAboutBox.h"
#include "bus/PortChoice.h"
#include "console/CommandFile.h"
#include "console/CommandLanguage.h"
#include "console/ConsoleWidgets.h"
#include "console/HexAtCaret.h"
#include "console/LineRunner.h"
#include "console/MainWindowTexts.h"
#include "console/SettingsSection.h"
#include "desktop/WaitCursor.h"
#include "desktop/WidgetMessageService.h"
#include "platform/Conversion.h"
#include "platform/EventLoopPump.h"
#include "profiles/TBusSettingsDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kestrin::console {

namespace {

/// A full receive memo: the bus scan reports it, a run clears the memo and goes on.
class ReceiveMemoFull : public std::runtime_error {
  public:
    ReceiveMemoFull() : std::runtime_error("The receive memo is full.") {}
};

QString HexByte(std::uint8_t value) {
    return QString::fromStdString(platform::IntToHex(value, 2));
}

/// Keeps the boxes a command line raises until the window has shown where the line went
/// wrong, so the user reads the box with the faulty character in view. The run releases them
/// after every line.
class HeldMessages final : public platform::MessageService {
  public:
    explicit HeldMessages(platform::MessageService& target) : target_(target) {}

    void ShowMessage(const std::string& text, const std::string& caption) override {
        held_.push_back({text, caption});
    }
    bool Confirm(const std::string& text, const std::string& caption) override {
        return target_.Confirm(text, caption);
    }
    platform::Answer AskYesNoCancel(const std::string& text, const std::string& caption) override {
        return target_.AskYesNoCancel(text, caption);
    }
    std::optional<std::string>
    GetOpenFileName(const platform::FileDialogOptions& options) override {
        return target_.GetOpenFileName(options);
    }
    std::optional<std::string>
    GetSaveFileName(const platform::FileDialogOptions& options) override {
        return target_.GetSaveFileName(options);
    }

    /// Shows what was held, in order.
    void Release() {
        while (!held_.empty()) {
            const auto [text, caption] = held_.front();
            held_.erase(held_.begin());
            target_.ShowMessage(text, caption);
        }
    }

  private:
    platform::MessageService& target_;
    std::vector<std::pair<std::string, std::string>> held_;
};

} // namespace

TForm1::TForm1(TForm1Setup setup, QWidget* parent)
    : QMainWindow(parent), port_(std::move(setup.port)),
      backendDescription_(std::move(setup.backendDescription)),
      backendDetails_(std::move(setup.backendDetails)),
      afterBusWork_(std::move(setup.afterBusWork)), rawPorts_(std::move(setup.rawPorts)),
      ticks_(std::move(setup.ticks)), beeper_(std::move(setup.beeper)),
      pump_(std::move(setup.pump)),
      ownMessages_(setup.messages ? nullptr
                                  : std::make_unique<platform::WidgetMessageService>(this)),
      messages_(setup.messages ? setup.messages : ownMessages_.get()), errors_(*messages_),
      settingsFile_(std::move(setup.settingsFile)), commandFile_(std::move(setup.commandFile)),
      receiveMemoCapacity_(setup.receiveMemoCapacity) {
    if (!port_) throw std::invalid_argument("The main window needs a port backend.");
    if (!ticks_) ticks_ = std::make_unique<platform::SteadyTickCounter>();
    if (!beeper_) beeper_ = std::make_unique<platform::SystemBeeper>();
    if (!pump_) pump_ = std::make_unique<platform::EventLoopPump>();

    setObjectName("Form1");
    setWindowTitle(caption_);
    BuildControls();
    BuildMenu();
    ConnectHandlers();
    PlaceOnScreen();
    makeWireSource_ = std::move(setup.wireSource);
    CreateWireWindow();

    DateStamp1 = new about::TDateStamp(this);
    DateStamp1->setObjectName("DateStamp1");
    about::LoadStoredStamp(*DateStamp1);

    FormCreate();
}

TForm1::~TForm1() {
    // Focus moves while the controls go; no entry box may apply itself then.
    PortBox->blockSignals(true);
    BrakeBox->blockSignals(true);
    try {
        FormDestroy();
    } catch (...) {
        errors_.Report(std::current_exception());
    }
    // The driver goes before the port and services it borrows; it releases both lines. The
    // wire source borrows the driver's log or the bench, so it goes first.
    wireSource_.reset();
    I2C.reset();
}

void TForm1::Guarded(const std::function<void()>& handler) {
    errors_.Run(handler);
}

// ---- Start, show, stop ------------------------------------------------------------------

void TForm1::FormCreate() {
    // The splash: painted before the slow steps, its OK button off until start-up ends.
    AboutBox = new about::TAboutBox(this);
    AboutBox->Button1->setEnabled(false);
    AboutBox->show();
    AboutBox->raise();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    std::exception_ptr failure;
    startingUp_ = true;
    try {
        StartUp();
    } catch (...) {
        failure = std::current_exception();
    }
    startingUp_ = false;
    AboutBox->hide();
    AboutBox->Button1->setEnabled(true);
    // Also when the start-up stopped early, the status bar names the port the driver has.
    ShowBackendLine();
    if (failure) errors_.Report(failure);
    if (!unsavedNotice_.empty()) messages_->ShowMessage(unsavedNotice_, kApplicationTitle);
}

void TForm1::SettingsNotSaved(const std::string& reason) {
    const std::string text = reason + "\n\n" + texts::kSettingsInMemoryText;
    if (startingUp_) {
        unsavedNotice_ = text;
        return;
    }
    messages_->ShowMessage(text, kApplicationTitle);
}

void TForm1::StartUp() {
    IniFile = std::make_unique<platform::IniFile>(settingsFile_);
    // A settings file that cannot be written (read-only, a folder, a full disk) must not
    // leave a window without its port and delay: the settings stay in memory, said once.
    IniFile->KeepInMemoryWhenUnwritable(
        [this](const std::string& reason) { SettingsNotSaved(reason); });

    I2C = std::make_unique<bus::TPI2C>(bus::TPI2CServices{*port_, *ticks_, *beeper_, *pump_});
    I2C->SetErrorLabel(statusLabel_.get());

    CreatePinSettingsDialog();

    for (int i = 0; i < 4; ++i) {
        I2C->SetPort(static_cast<bus::TLptType>(i));
        if (I2C->PortAdr() != 0) {
            PortBox->addItem(QString::fromStdString(
                bus::PortListItemText(i, static_cast<std::uint16_t>(I2C->PortAdr()))));
        }
    }

    PortBox->setEditText(QString::fromStdString(ReadStoredPort(*IniFile)));
    SelectPort();

    if (const auto speed = ReadStoredBrakeSpeed(*IniFile)) {
        // The calibration above stays: "Auto:" and counts work as before once chosen.
        I2C->SetSpeed(*speed);
        BrakeBox->setEditText(BrakeSpeedText(*speed));
    } else if (const auto stored = ReadStoredBrake(*IniFile)) {
        I2C->SetDelayCount(*stored);
        BrakeBox->setEditText(QString::number(*stored));
    } else {
        // The delay the driver's construction calibrated; no second calibration.
        BrakeBox->setEditText(QString("Auto: %1").arg(I2C->DelayCount()));
    }

    ApplyActiveProfileToDriver();

    I2C->CheckBus();

    ShowDirectOutputs();

    SendAllCB->setChecked(ReadStoredSendAll(*IniFile));

    if (commandFile_) {
        ShowCommandText(LoadCommandText(*commandFile_));
    }

    I2C->SetBeepCount(ReadStoredBeepCount(*IniFile));
}

void TForm1::CreatePinSettingsDialog() {
    BusSettingsDlg = new profiles::TBusSettingsDlg(*messages_, this);
    BusSettingsDlg->SetIniFile(IniFile.get());
    BusSettingsDlg->LoadProfiles();
}

void TForm1::ApplyActiveProfileToDriver() {
    BusSettingsDlg->ApplyToDriver(*I2C);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TForm1::FormShow() {
    statusHint_ += DateStamp1->VersionText();
    ShowStatusHint();
}

void TForm1::FormDestroy() {
    if (IniFile) StoreSendAll(*IniFile, SendAllCB->isChecked());
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!MayLeaveCommands()) {
        event->ignore();
        return;
    }
    // The close box ends a run like File/Exit does.
    if (I2C) I2C->CancelTransfer();
    Cancelled = true;
    QMainWindow::closeEvent(event);
}

bool TForm1::MayLeaveCommands() {
    if (!SendMemo->document()->isModified()) return true;
    switch (messages_->AskYesNoCancel(texts::kSaveChangesText, kApplicationTitle)) {
    case platform::Answer::No:
        return true;
    case platform::Answer::Cancel:
        return false;
    case platform::Answer::Yes:
        break;
    }
    // A cancelled save dialog or a failed save keeps the program open with its commands.
    Guarded([this] { Savesendfile1Click(); });
    return !SendMemo->document()->isModified();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // What no control took: Esc is the cancel button's key, Enter the default button's.
    if (event->key() == Qt::Key_Escape) {
        Guarded([this] { I2CCancelBtnClick(); });
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && SendBtn->isEnabled()) {
        Guarded([this] { SendBtnClick(SendBtn); });
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// ---- Runs -------------------------------------------------------------------------------

bus::TPI2C& TForm1::Driver() {
    if (!I2C) throw std::runtime_error("The bus driver could not be set up.");
    return *I2C;
}

QString TForm1::CommandLine(int index) const {
    // Lines beyond the memo's end (it may have been cleared during a run) read empty.
    const QTextBlock block = SendMemo->document()->findBlockByNumber(index);
    return block.isValid() ? block.text() : QString();
}

int TForm1::ReceiveLineCount() const {
    const QTextDocument* document = ReceiveMemo->document();
    const int blocks = document->blockCount();
    return document->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

void TForm1::AppendReceiveLine(const QString& text) {
    const int count = ReceiveLineCount();
    if (count >= receiveMemoCapacity_) throw ReceiveMemoFull();
    QTextCursor cursor(ReceiveMemo->document());
    cursor.movePosition(QTextCursor::End);
    // A memo that holds lines but no final line break needs one before the new line.
    if (count > 0 && !cursor.block().text().isEmpty()) cursor.insertText("\n");
    cursor.insertText(text);
    ReceiveMemo->verticalScrollBar()->setValue(ReceiveMemo->verticalScrollBar()->maximum());
}

void TForm1::ReplaceReceiveLine(int row, const QString& text) {
    QTextCursor cursor(ReceiveMemo->document()->findBlockByNumber(row));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

void TForm1::SendMemoKeyPress() {
    // Enter during a run would start a second run inside the first one.
    if (running_) return;
    SendBtnClick(SendBtn);
}

void TForm1::SendBtnClick(QObject* sender) {
    bus::TPI2C& driver = Driver();
    // Served inside another window's clock-stretch wait, a run would put its bytes into the
    // middle of that transaction.
    if (driver.Transferring()) return;
    const bool repeat = sender == SendRepeatBtn;

    running_ = true;
    SendBtn->setEnabled(false);
    SendRepeatBtn->setEnabled(false);
    // The buttons come back however the run ends, also by an error.
    struct RunEnd {
        TForm1* form;
        ~RunEnd() {
            form->EndWireRun({}, false); // a line that raised before its end
            form->SendBtn->setEnabled(true);
            form->SendRepeatBtn->setEnabled(true);
            form->running_ = false;
        }
    } runEnd{this};

    const QString text = SendMemo->toPlainText();
    LineRange range;
    if (SendAllCB->isChecked()) {
        range = AllLinesRange(text);
    } else {
        const QTextCursor caret = SendMemo->textCursor();
        range = SelectedLineRange(text, caret.selectionStart(),
                                  caret.selectionEnd() - caret.selectionStart());
    }
    Cancelled = false;
    const int base = ReceiveLineCount();

    // A Repeat run over no line would never pump and so could never be cancelled.
    if (range.first > range.last) return;

    HeldMessages held(*messages_);
    LineRunner runner(driver, *pump_, held);
    int row = base;
    PassHooks hooks;
    // Cancel and Esc end a Send after the line that is running; a Repeat ends after its pass,
    // so that every line of it shows a result from the same pass.
    if (!repeat) hooks.cancelRequested = [this] { return Cancelled; };
    hooks.beforeLine = [this](int) { BeginWireRun(); };
    hooks.afterLine = [&](int line, const LineOutcome& outcome) {
        // The Wire window shows the last line that went over the bus.
        EndWireRun(CommandLine(line).toStdString(), outcome.kind == LineOutcome::Kind::Executed);
        if (outcome.kind == LineOutcome::Kind::Executed) {
            // The result, then a comment line for each rule the line leans on: the words went
            // out as the rule says, and a mistyped line should not pass for the one meant.
            QStringList lines{QString::fromStdString(outcome.result)};
            for (const LanguageNotice& notice : outcome.notices)
                lines << QString::fromLatin1(NoticeLine(notice));
            for (const QString& text : lines) {
                if (repeat && ReceiveLineCount() > row) {
                    ReplaceReceiveLine(row, text);
                } else if (ReceiveLineCount() >= receiveMemoCapacity_) {
                    ReceiveMemo->clear(); // the result is dropped and the run goes on
                } else {
                    AppendReceiveLine(text);
                }
                ++row;
            }
        }
        if (outcome.kind == LineOutcome::Kind::SyntaxError) PointAtSyntaxError(line, outcome.error);
        held.Release();
        // A Repeat run would show the syntax box in every pass, leaving no moment to cancel.
        return !(repeat && outcome.kind == LineOutcome::Kind::SyntaxError);
    };
    // The memo's lines are Latin-1, one byte per character, as the command language reads them.
    const auto lineAt = [this](int line) { return CommandLine(line).toLatin1().toStdString(); };
    bool syntaxError = false;
    do {
        row = base;
        const PassEnd end = runner.RunPass(range.first, range.last, lineAt, hooks);
        syntaxError = end.syntaxError;
        // After the pass, so that the bus state of the lines after it does not hide it.
        if (end.firstTooLong) statusLabel_->SetCaption(TooLongLineStatus(*end.firstTooLong));
        AfterBusWork();
    } while (repeat && !Cancelled && !syntaxError);
}

void TForm1::PointAtSyntaxError(int line, const SyntaxErrorInfo& error) {
    const QTextBlock block = SendMemo->document()->findBlockByNumber(line);
    if (!block.isValid()) return; // the memo was cleared during the run
    // The character is selected, so that the next key typed replaces it.
    const int column = std::min(static_cast<int>(error.position), block.length() - 1);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + column);
    if (column < block.length() - 1)
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    SendMemo->setTextCursor(cursor);
    SendMemo->setFocus(Qt::OtherFocusReason);
}

void TForm1::I2CCancelBtnClick() {
    if (I2C) I2C->CancelTransfer();
    Cancelled = true;
}

void TForm1::I2CListBtnClick() {
    bus::TPI2C& driver = Driver();
    // Between two lines of a run a scan is fine; inside a transfer's wait it would nest.
    if (driver.Transferring()) return;
    BeginWireRun();
    // The scan may end by raising (a full receive memo); the Wire window gets what ran.
    struct ScanEnd {
        TForm1* form;
        ~ScanEnd() { form->EndWireRun(texts::kWireScanTitle); }
    } scanEnd{this};
    int found = 0;
    ScanForDevices(driver, [this, &found](std::uint8_t adr) {
        AppendReceiveLine(QString::fromStdString(DeviceLine(adr)));
        ++found;
    });
    if (found == 0)
        AppendReceiveLine(QString::fromStdString(NoDeviceLine(Label1->text().toStdString())));
    AfterBusWork();
}

void TForm1::FreeBus1Click() {
    bus::TPI2C& driver = Driver();
    // Inside a transfer's wait the lines belong to that transfer.
    if (driver.Transferring()) return;
    // The clocks and the stop it sends are a run like any other, for the Wire window.
    BeginWireRun();
    struct RecoveryEnd {
        TForm1* form;
        ~RecoveryEnd() { form->EndWireRun(texts::kWireFreeBusTitle); }
    } recoveryEnd{this};
    const bus::BusRecovery recovery = driver.RecoverBus();
    if (platform::StatusLabel* label = driver.ErrorLabel()) {
        label->SetCaption(bus::RecoveryText(recovery));
    }
    AfterBusWork();
}

void TForm1::ShowStatusHint() {
    const std::string hint = BusStateHint(Label1->text().toStdString());
    Label1->setToolTip(hint.empty() ? statusHint_
                                    : QString::fromStdString(hint) + "\n\n" + statusHint_);
}

void TForm1::AfterBusWork() {
    if (afterBusWork_) afterBusWork_();
}

// ---- Port, delay, direct output ---------------------------------------------------------

void TForm1::SelectPort() {
    bus::TPI2C& driver = Driver();
    const bus::PortChoice typed = bus::ParsePortText(PortBox->currentText().toStdString());
    const bus::PortChoice choice = bus::ConsentedPortChoice(
        typed, platform::ConsentAsking(rawPorts_.get(), [this](std::uint16_t base) {
            return Messages().Confirm(platform::RawPortQuestion(base), platform::kRawPortCaption);
        }));
    bus::ApplyPortChoice(driver, choice);
    ShowBackendLine();
    driver.CheckBus();
}

void TForm1::PortBoxChange() {
    SelectPort();
    StorePortChoice(*IniFile, PortBox->currentText().toStdString());
}

void TForm1::PortBoxKeyPress() {
    MoveOnFromEntry(PortBox);
    PortBoxChange();
}

void TForm1::BrakeBoxKeyPress() {
    MoveOnFromEntry(BrakeBox);
    BrakeBoxClick();
}

void TForm1::MoveOnFromEntry(EntryBox* box) {
    // Send is disabled during a run; then the focus stays and the box is applied all the same.
    if (!box->hasFocus() || !SendBtn->isEnabled()) return;
    movingOnFromEntry_ = true;
    SendBtn->setFocus(Qt::TabFocusReason);
    movingOnFromEntry_ = false;
}

void TForm1::ApplyEntry(EntryBox* box, const std::function<void()>& apply) {
    const QString text = box->currentText();
    if (errors_.Run(apply)) {
        box->SetRefusedText(std::nullopt);
        return;
    }
    box->SetRefusedText(text);
    box->setFocus(Qt::OtherFocusReason);
    box->lineEdit()->selectAll();
}

void TForm1::LeaveEntry(EntryBox* box, const std::function<void()>& apply) {
    // Told once is enough: a box that came back every time the focus left would trap the user.
    if (movingOnFromEntry_ || box->HoldsRefusedText()) return;
    ApplyEntry(box, apply);
}

void TForm1::BrakeBoxClick() {
    ApplyBrakeText(BrakeBox->currentText());
}

void TForm1::ApplyBrakeText(const QString& text) {
    bus::TPI2C& driver = Driver();
    if (const auto speed = ParseBrakeSpeed(text.toStdString())) {
        driver.SetSpeed(*speed);
        BrakeBox->setEditText(BrakeSpeedText(*speed));
        StoreBrakeSpeed(*IniFile, *speed);
        return;
    }
    if (text.toLower().contains("auto")) {
        platform::WaitCursor hourglass; // the calibration blocks for at least 300 ms
        driver.SetSpeed(bus::BusSpeed::DelayLoop);
        driver.CalibrateDelay();
        BrakeBox->setEditText(QString("Auto: %1").arg(driver.DelayCount()));
        StoreAutoBrake(*IniFile);
        return;
    }
    const std::string typed = text.toStdString();
    const auto count = ParseBrakeCount(typed);
    if (!count) {
        // A number outside the range is no conversion fault: say what the box takes.
        if (platform::TryStrToInt(typed)) throw std::out_of_range(texts::BrakeRangeText(typed));
        throw platform::ConversionError(typed);
    }
    driver.SetSpeed(bus::BusSpeed::DelayLoop);
    driver.SetDelayCount(*count);
    StoreBrakeCount(*IniFile, *count);
}

void TForm1::SetBtnClick() {
    bus::TPI2C& driver = Driver();
    driver.SetPortValue0(
        static_cast<std::uint8_t>(platform::HexTextToInt(BaseAdr0Edit->text().toStdString())));
    driver.SetPortValue2(
        static_cast<std::uint8_t>(platform::HexTextToInt(BaseAdr2Edit->text().toStdString())));
    ShowDirectOutputs();
}

void TForm1::ShowDirectOutputs() {
    BaseAdr0Edit->setText(HexByte(I2C->ReadPort0()));
    BaseAdr2Edit->setText(HexByte(I2C->ReadPort2()));
}

// ---- Spin buttons -----------------------------------------------------------------------

void TForm1::SpinButton1UpClick() {
    StepHexAtCaret(+1);
}

void TForm1::SpinButton1DownClick() {
    StepHexAtCaret(-1);
}

void TForm1::StepHexAtCaret(int delta) {
    QTextCursor cursor = SendMemo->textCursor();
    const QString text = SendMemo->toPlainText();
    const TextSelection found = SelectHexAtCaret(text, cursor.selectionStart());
    if (StepWouldGlue(text, found)) return;
    cursor.setPosition(found.start);
    cursor.setPosition(found.start + found.length, QTextCursor::KeepAnchor);
    SendMemo->setTextCursor(cursor); // the selection shows, also when the step fails
    const QString stepped = StepHexByte(cursor.selectedText(), delta);
    // The caret ends behind the new byte, where the next step finds it again.
    cursor.insertText(stepped);
    SendMemo->setTextCursor(cursor);
}

// ---- Files ------------------------------------------------------------------------------

void TForm1::SetFileCaption() {
    caption_ = QString(kApplicationTitle) + " - " + FileName;
    ShowCaption();
}

void TForm1::ShowCaption() {
    // Beside the designed caption, as desktop programs mark it: changes no file holds yet.
    const bool changed = SendMemo->document()->isModified();
    setWindowTitle(changed ? caption_ + texts::kModifiedMark : caption_);
}

void TForm1::ShowBackendLine() {
    if (!BackendLabel || !I2C) return;
    // The profile is the key fact of the first line: the port can be seen in the Port box.
    StatusLine::Line first{
        {backendDescription_},
        {bus::PortInUseText(I2C->Port(), static_cast<std::uint16_t>(I2C->PortAdr()))}};
    if (BusSettingsDlg) first.push_back({BusSettingsDlg->DriverProfileText(), true});
    std::vector<StatusLine::Line> lines{first};
    if (!backendDetails_.empty()) lines.push_back(backendDetails_);
    BackendLabel->SetLines(std::move(lines));
}

void TForm1::Loadsendfile1Click() {
    platform::FileDialogOptions options{kCommandFileFilter, kCommandFileExtension,
                                        FileName.toStdString()};
    options.purpose = texts::kLoadCommandFilePurpose;
    const auto chosen = messages_->GetOpenFileName(options);
    if (!chosen) return;
    FileName = QString::fromStdString(*chosen);
    SetFileCaption();
    ShowCommandText(LoadCommandText(*chosen));
}

void TForm1::ShowCommandText(const CommandText& text) {
    SendMemo->setPlainText(MemoTextFromLines(DecodeFileLines(text.lines, &commandEncoding_)));
    SendMemo->document()->setModified(false);
    // Once per load: the file rule cut the lines already, and running them says nothing more.
    if (const std::string notice = CommandTextNotice(text); !notice.empty())
        statusLabel_->SetCaption(notice);
}

void TForm1::Save1Click() {
    if (FileName.isEmpty()) {
        Savesendfile1Click();
        return;
    }
    SaveCommandFile(FileName.toStdString(),
                    EncodeFileLines(MemoLines(SendMemo->toPlainText()), commandEncoding_));
    SendMemo->document()->setModified(false);
}

void TForm1::Savesendfile1Click() {
    platform::FileDialogOptions options{kCommandFileFilter, kCommandFileExtension,
                                        FileName.toStdString()};
    options.purpose = texts::kSaveCommandFilePurpose;
    const auto chosen = messages_->GetSaveFileName(options);
    if (!chosen) return;
    SaveCommandFile(*chosen, EncodeFileLines(MemoLines(SendMemo->toPlainText()), commandEncoding_));
    SendMemo->document()->setModified(false);
    FileName = QString::fromStdString(*chosen);
    SetFileCaption();
}

void TForm1::Savereceivefile1Click() {
    platform::FileDialogOptions options{kCommandFileFilter, kCommandFileExtension, ""};
    options.purpose = texts::kSaveReceiveFilePurpose;
    const auto chosen = messages_->GetSaveFileName(options);
    if (!chosen) return;
    SaveCommandFile(*chosen,
                    EncodeFileLines(MemoLines(ReceiveMemo->toPlainText()), TextEncoding::Utf8));
}

// ---- Menu -------------------------------------------------------------------------------

void TForm1::Exit1Click() {
    // Closing cancels a transfer and a Repeat run, once the user has not taken it back at the
    // question about a changed command memo.
    close();
}

void TForm1::Dump1Click() {
    ShowDumpWindow();
}

void TForm1::ShowDumpWindow() {
    if (showDump_) {
        showDump_(Driver());
        return;
    }
    messages_->ShowMessage(kNoDumpWindowText, kApplicationTitle);
}

void TForm1::settings1Click() {
    ShowPinSettingsDialog();
}

void TForm1::ShowPinSettingsDialog() {
    // Without a dialog the start-up failed before it, and that failure has been reported.
    if (!BusSettingsDlg) return;
    BusSettingsDlg->ExecuteSettings(Driver());
    // OK, or a Delete, Save or Save As before Cancel, may have handed the driver another profile.
    ShowBackendLine();
}

void TForm1::About1Click() {
    AboutBox->Version->setText(DateStamp1->VersionText());
    AboutBox->LastModified->setText(DateStamp1->LastModifiedText());
    AboutBox->exec();
}

} // namespace kestrin::console
