#include "console/MainWindow.h"

#include "about/TAboutBox.h"
#include "console/CommandFile.h"
#include "console/CommandLanguage.h"
#include "console/ConsoleWidgets.h"
#include "console/HexAtCaret.h"
#include "console/PortBox.h"
#include "console/SettingsSection.h"
#include "platform/Conversion.h"
#include "platform/WaitCursor.h"
#include "platform/WidgetMessageService.h"
#include "profiles/TBusSettingsDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <stdexcept>

namespace kestrin::console {

namespace {

constexpr int kWindowWidth = 802;
constexpr int kWindowHeight = 578;
constexpr int kTopStripHeight = 39;
constexpr int kControlStripHeight = 72;
constexpr int kReceiveMemoHeight = 186;

constexpr const char* kSendMemoHint =
    "enter: hex bytes to send; or 's' for start; 'p' for stop; ',' for stop/start\n"
    "or 'x' for bytes to receive; ';' for comments; Enter to send; Ctrl-Enter for new line";
constexpr const char* kReceiveMemoHint =
    "received hex bytes; '+' for acknowledge, '-' for no ack, 's' start-, 'p' stop condition, "
    "'r' received byte";
constexpr const char* kDirectOutputHint = "direct output port access";
constexpr const char* kPortBoxHint = "LPT1..LPT4 or hex address";
constexpr const char* kBrakeBoxHint = "0...65535 or Auto";
/// The status label's credit line; showing the window appends the version.
constexpr const char* kStatusCreditHint =
    "Kestrin: I2C bus console for passive parallel-port adapters. Version ";

/// A full receive memo: the bus scan reports it, a run clears the memo and goes on.
class ReceiveMemoFull : public std::runtime_error {
  public:
    ReceiveMemoFull() : std::runtime_error("The receive memo is full.") {}
};

QString HexByte(std::uint8_t value) {
    return QString::fromStdString(platform::IntToHex(value, 2));
}

} // namespace

TForm1::TForm1(TForm1Setup setup, QWidget* parent)
    : QMainWindow(parent), port_(std::move(setup.port)),
      backendDescription_(std::move(setup.backendDescription)),
      afterBusWork_(std::move(setup.afterBusWork)), ticks_(std::move(setup.ticks)),
      beeper_(std::move(setup.beeper)), pump_(std::move(setup.pump)),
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
    setWindowTitle(kApplicationTitle);
    BuildControls();
    BuildMenu();
    ConnectHandlers();
    resize(kWindowWidth, kWindowHeight);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kWindowWidth / 2, kWindowHeight / 2));
    }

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
    // The driver goes before the port and services it borrows; it releases both lines.
    I2C.reset();
}

// ---- Controls ---------------------------------------------------------------------------

void TForm1::BuildControls() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* topStrip = new QFrame(central);
    topStrip->setFrameStyle(QFrame::Panel | QFrame::Raised);
    topStrip->setFixedHeight(kTopStripHeight);
    auto* topRow = new QHBoxLayout(topStrip);
    topRow->setContentsMargins(8, 0, 8, 0);
    Label1 = new QLabel(bus::kBusOkText, topStrip);
    Label1->setObjectName("Label1");
    QFont statusFont("Arial");
    statusFont.setStyleHint(QFont::SansSerif);
    statusFont.setPixelSize(19);
    statusFont.setBold(true);
    Label1->setFont(statusFont);
    statusHint_ = kStatusCreditHint;
    Label1->setToolTip(statusHint_);
    topRow->addWidget(Label1);
    column->addWidget(topStrip);

    SendMemo = new CommandMemo(central);
    SendMemo->setObjectName("SendMemo");
    SendMemo->setToolTip(kSendMemoHint);
    // Hex bytes line up in a fixed-pitch font.
    const QFont memoFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    SendMemo->setFont(memoFont);
    column->addWidget(SendMemo, 1);

    auto* strip = new QFrame(central);
    strip->setFrameStyle(QFrame::Panel | QFrame::Raised);
    strip->setFixedHeight(kControlStripHeight);
    auto* grid = new QGridLayout(strip);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    auto makeButton = [strip](const char* name, const char* caption) {
        auto* button = new QPushButton(caption, strip);
        button->setObjectName(name);
        button->setAutoDefault(true); // Enter clicks the button that has the focus
        button->setFixedWidth(80);
        return button;
    };
    SendBtn = makeButton("SendBtn", "&Send");
    SendBtn->setDefault(true);
    SendRepeatBtn = makeButton("SendRepeatBtn", "&Repeat");
    I2CListBtn = makeButton("I2CListBtn", "&I2C List");
    I2CCancelBtn = makeButton("I2CCancelBtn", "&Cancel");
    grid->addWidget(SendBtn, 0, 0);
    grid->addWidget(SendRepeatBtn, 1, 0);
    grid->addWidget(I2CListBtn, 0, 1);
    grid->addWidget(I2CCancelBtn, 1, 1);

    SpinButton1 = new SpinButton(strip);
    SpinButton1->setObjectName("SpinButton1");
    SpinButton1->setFixedWidth(22);
    grid->addWidget(SpinButton1, 0, 2, 2, 1);

    SendAllCB = new QCheckBox("Send &All", strip);
    SendAllCB->setObjectName("SendAllCB");
    grid->addWidget(SendAllCB, 0, 3, 2, 1);

    SetBtn = makeButton("SetBtn", "&Set");
    // Set shows the same underlined letter as Send; two owners of Alt+S would make it only
    // move the focus, so the first button, Send, keeps it.
    SetBtn->setShortcut(QKeySequence());
    SetBtn->setFixedWidth(56);
    grid->addWidget(SetBtn, 0, 4, 2, 1);

    auto makeHexEdit = [strip](const char* name) {
        auto* edit = new QLineEdit("FF", strip);
        edit->setObjectName(name);
        edit->setToolTip(kDirectOutputHint);
        edit->setFixedWidth(48);
        return edit;
    };
    Label4 = new QLabel("BaseAdr+0 (hex):", strip);
    Label5 = new QLabel("BaseAdr+2 (hex):", strip);
    BaseAdr0Edit = makeHexEdit("BaseAdr0Edit");
    BaseAdr2Edit = makeHexEdit("BaseAdr2Edit");
    Label4->setBuddy(BaseAdr0Edit);
    Label5->setBuddy(BaseAdr2Edit);
    grid->addWidget(Label4, 0, 5, Qt::AlignRight);
    grid->addWidget(BaseAdr0Edit, 0, 6);
    grid->addWidget(Label5, 1, 5, Qt::AlignRight);
    grid->addWidget(BaseAdr2Edit, 1, 6);

    Label3 = new QLabel("&Port (hex):", strip);
    Label2 = new QLabel("I2C bra&ke:", strip);
    PortBox = new EntryBox(strip);
    PortBox->setObjectName("PortBox");
    PortBox->setToolTip(kPortBoxHint);
    BrakeBox = new EntryBox(strip);
    BrakeBox->setObjectName("BrakeBox");
    BrakeBox->setToolTip(kBrakeBoxHint);
    BrakeBox->addItem(kAutoBrake);
    for (EntryBox* box : {PortBox, BrakeBox})
        box->setFixedWidth(130);
    Label3->setBuddy(PortBox);
    Label2->setBuddy(BrakeBox);
    grid->addWidget(Label3, 0, 7, Qt::AlignRight);
    grid->addWidget(PortBox, 0, 8);
    grid->addWidget(Label2, 1, 7, Qt::AlignRight);
    grid->addWidget(BrakeBox, 1, 8);
    grid->setColumnStretch(9, 1);
    grid->setColumnMinimumWidth(4, 56);
    column->addWidget(strip);

    ReceiveMemo = new QPlainTextEdit(central);
    ReceiveMemo->setObjectName("ReceiveMemo");
    ReceiveMemo->setToolTip(kReceiveMemoHint);
    ReceiveMemo->setFont(memoFont);
    ReceiveMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    ReceiveMemo->setTabChangesFocus(true);
    ReceiveMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ReceiveMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ReceiveMemo->setFixedHeight(kReceiveMemoHeight);
    column->addWidget(ReceiveMemo);

    setCentralWidget(central);

    BackendLabel = nullptr;
    if (!backendDescription_.empty()) {
        BackendLabel = new StatusLine(QString::fromStdString(backendDescription_), this);
        BackendLabel->setObjectName("BackendLabel");
        statusBar()->addWidget(BackendLabel, 1);
    }

    // Tab order follows the strip, left to right, after the command memo.
    QWidget* order[] = {SendMemo,    SendBtn,   SendRepeatBtn, I2CListBtn,   I2CCancelBtn,
                        SpinButton1, SendAllCB, SetBtn,        BaseAdr0Edit, BaseAdr2Edit,
                        PortBox,     BrakeBox,  ReceiveMemo};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    statusLabel_ = std::make_unique<platform::LabelStatusLabel>(Label1);
}

void TForm1::BuildMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    Loadsendfile1 = file->addAction("&Load command file ...");
    Savesendfile1 = file->addAction("&Save command file ...");
    Savereceivefile1 = file->addAction("Save &receive file ...");
    file->addSeparator();
    Exit1 = file->addAction("&Exit");
    QMenu* extra = menuBar()->addMenu("E&xtra");
    Dump1 = extra->addAction("&Dump ...");
    settings1 = extra->addAction("&Settings ...");
    About1 = extra->addAction("&About ...");
}

void TForm1::ConnectHandlers() {
    auto on = [this](auto* sender, auto signal, std::function<void()> handler) {
        connect(sender, signal, this, [this, handler] { Guarded(handler); });
    };
    on(SendBtn, &QPushButton::clicked, [this] { SendBtnClick(SendBtn); });
    on(SendRepeatBtn, &QPushButton::clicked, [this] { SendBtnClick(SendRepeatBtn); });
    on(I2CListBtn, &QPushButton::clicked, [this] { I2CListBtnClick(); });
    on(I2CCancelBtn, &QPushButton::clicked, [this] { I2CCancelBtnClick(); });
    on(SetBtn, &QPushButton::clicked, [this] { SetBtnClick(); });
    on(SpinButton1, &SpinButton::upClicked, [this] { SpinButton1UpClick(); });
    on(SpinButton1, &SpinButton::downClicked, [this] { SpinButton1DownClick(); });
    on(SendMemo, &CommandMemo::enterPressed, [this] { SendMemoKeyPress(); });
    // A typed address is applied when the entry ends, a choice from the list at once.
    on(PortBox, &EntryBox::activated, [this] { PortBoxChange(); });
    on(PortBox, &EntryBox::left, [this] { PortBoxChange(); });
    on(PortBox, &EntryBox::enterPressed, [this] { PortBoxKeyPress(); });
    on(BrakeBox, &EntryBox::activated, [this] { BrakeBoxClick(); });
    on(BrakeBox, &EntryBox::left, [this] { BrakeBoxClick(); });
    on(BrakeBox, &EntryBox::enterPressed, [this] { BrakeBoxKeyPress(); });
    on(Loadsendfile1, &QAction::triggered, [this] { Loadsendfile1Click(); });
    on(Savesendfile1, &QAction::triggered, [this] { Savesendfile1Click(); });
    on(Savereceivefile1, &QAction::triggered, [this] { Savereceivefile1Click(); });
    on(Exit1, &QAction::triggered, [this] { Exit1Click(); });
    on(Dump1, &QAction::triggered, [this] { Dump1Click(); });
    on(settings1, &QAction::triggered, [this] { settings1Click(); });
    on(About1, &QAction::triggered, [this] { About1Click(); });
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
    try {
        StartUp();
    } catch (...) {
        failure = std::current_exception();
    }
    AboutBox->hide();
    AboutBox->Button1->setEnabled(true);
    if (failure) errors_.Report(failure);
}

void TForm1::StartUp() {
    IniFile = std::make_unique<platform::IniFile>(settingsFile_);

    I2C = std::make_unique<bus::TPI2C>(bus::TPI2CServices{*port_, *ticks_, *beeper_, *pump_});
    I2C->SetErrorLabel(statusLabel_.get());

    CreatePinSettingsDialog();

    for (int i = 0; i < 4; ++i) {
        I2C->SetPort(static_cast<bus::TLptType>(i));
        if (I2C->PortAdr() != 0) {
            PortBox->addItem(QString::fromStdString(
                PortListItemText(i, static_cast<std::uint16_t>(I2C->PortAdr()))));
        }
    }

    PortBox->setEditText(QString::fromStdString(ReadStoredPort(*IniFile)));
    SelectPort();

    if (const auto stored = ReadStoredBrake(*IniFile)) {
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
        const auto lines = LoadCommandFile(*commandFile_);
        SendMemo->setPlainText(MemoTextFromLines(DecodeFileLines(lines, &commandEncoding_)));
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
    Label1->setToolTip(statusHint_);
}

void TForm1::FormDestroy() {
    if (IniFile) StoreSendAll(*IniFile, SendAllCB->isChecked());
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The close box ends a run like File/Exit does.
    if (I2C) I2C->CancelTransfer();
    Cancelled = true;
    QMainWindow::closeEvent(event);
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

    CommandList words{};
    CommandList results{};
    bool syntaxError = false;
    do {
        int row = base;
        for (int line = range.first; line <= range.last; ++line) {
            std::int16_t count = 0;
            SyntaxErrorInfo error{std::string::npos, 0};
            const QByteArray source = CommandLine(line).toLatin1();
            CompileLine(
                std::string_view(source.constData(), static_cast<std::size_t>(source.size())),
                count, words, *messages_, &error);
            syntaxError = syntaxError || error.position != std::string::npos;
            if (count > 0) {
                results = words;
                driver.ExecuteCommands(count, words, results);
                const QString result = QString::fromStdString(FormatResultLine(count, results));
                if (repeat && ReceiveLineCount() > row) {
                    ReplaceReceiveLine(row, result);
                } else if (ReceiveLineCount() >= receiveMemoCapacity_) {
                    ReceiveMemo->clear(); // the result is dropped and the run goes on
                } else {
                    AppendReceiveLine(result);
                }
                ++row;
            }
            pump_->ProcessPendingMessages();
            // A Repeat run would show the syntax box in every pass, leaving no moment to cancel.
            if (repeat && syntaxError) break;
        }
        AfterBusWork();
    } while (repeat && !Cancelled && !syntaxError);
}

void TForm1::I2CCancelBtnClick() {
    if (I2C) I2C->CancelTransfer();
    Cancelled = true;
}

void TForm1::I2CListBtnClick() {
    bus::TPI2C& driver = Driver();
    // Between two lines of a run a scan is fine; inside a transfer's wait it would nest.
    if (driver.Transferring()) return;
    for (int adr = 0x00; adr <= 0xFE; adr += 2) {
        if (driver.ProbeAddress(static_cast<std::uint8_t>(adr))) {
            AppendReceiveLine("Dev: " + HexByte(static_cast<std::uint8_t>(adr)));
        }
    }
    AfterBusWork();
}

void TForm1::AfterBusWork() {
    if (afterBusWork_) afterBusWork_();
}

// ---- Port, delay, direct output ---------------------------------------------------------

void TForm1::SelectPort() {
    bus::TPI2C& driver = Driver();
    const PortChoice choice = ParsePortBoxText(PortBox->currentText().toStdString());
    ApplyPortChoice(driver, choice);
    driver.CheckBus();
}

void TForm1::PortBoxChange() {
    SelectPort();
    StorePortChoice(*IniFile, PortBox->currentText().toStdString());
}

void TForm1::PortBoxKeyPress() {
    // Moving the focus to Send ends the entry, which applies the box; Send is disabled during a
    // run, so then the box is applied at once.
    if (PortBox->hasFocus() && SendBtn->isEnabled()) {
        SendBtn->setFocus(Qt::TabFocusReason);
        if (!PortBox->hasFocus()) return; // leaving the box applied it
    }
    PortBoxChange();
}

void TForm1::BrakeBoxKeyPress() {
    if (BrakeBox->hasFocus() && SendBtn->isEnabled()) {
        SendBtn->setFocus(Qt::TabFocusReason);
        if (!BrakeBox->hasFocus()) return; // leaving the box applied it
    }
    BrakeBoxClick();
}

void TForm1::BrakeBoxClick() {
    ApplyBrakeText(BrakeBox->currentText());
}

void TForm1::ApplyBrakeText(const QString& text) {
    bus::TPI2C& driver = Driver();
    if (text.toLower().contains("auto")) {
        platform::WaitCursor hourglass; // the calibration blocks for at least 300 ms
        driver.CalibrateDelay();
        BrakeBox->setEditText(QString("Auto: %1").arg(driver.DelayCount()));
        StoreAutoBrake(*IniFile);
        return;
    }
    const std::string typed = text.toStdString();
    const auto count = ParseBrakeCount(typed);
    if (!count) throw platform::ConversionError(typed);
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
    setWindowTitle(QString(kApplicationTitle) + " - " + FileName);
}

void TForm1::Loadsendfile1Click() {
    platform::FileDialogOptions options{kCommandFileFilter, kCommandFileExtension,
                                        FileName.toStdString()};
    const auto chosen = messages_->GetOpenFileName(options);
    if (!chosen) return;
    FileName = QString::fromStdString(*chosen);
    SetFileCaption();
    const auto lines = LoadCommandFile(*chosen);
    SendMemo->setPlainText(MemoTextFromLines(DecodeFileLines(lines, &commandEncoding_)));
}

void TForm1::Savesendfile1Click() {
    platform::FileDialogOptions options{kCommandFileFilter, kCommandFileExtension,
                                        FileName.toStdString()};
    const auto chosen = messages_->GetSaveFileName(options);
    if (!chosen) return;
    SaveCommandFile(*chosen, EncodeFileLines(MemoLines(SendMemo->toPlainText()), commandEncoding_));
    FileName = QString::fromStdString(*chosen);
    SetFileCaption();
}

void TForm1::Savereceivefile1Click() {
    platform::FileDialogOptions options{kCommandFileFilter, kCommandFileExtension, ""};
    const auto chosen = messages_->GetSaveFileName(options);
    if (!chosen) return;
    SaveCommandFile(*chosen,
                    EncodeFileLines(MemoLines(ReceiveMemo->toPlainText()), TextEncoding::Utf8));
}

// ---- Menu -------------------------------------------------------------------------------

void TForm1::Exit1Click() {
    if (I2C) I2C->CancelTransfer();
    Cancelled = true;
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
    messages_->ShowMessage(kDumpComesLaterText, kApplicationTitle);
}

void TForm1::settings1Click() {
    ShowPinSettingsDialog();
}

void TForm1::ShowPinSettingsDialog() {
    // Without a dialog the start-up failed before it, and that failure has been reported.
    if (BusSettingsDlg) BusSettingsDlg->ExecuteSettings(Driver());
}

void TForm1::About1Click() {
    AboutBox->Version->setText(DateStamp1->VersionText());
    AboutBox->LastModified->setText(DateStamp1->LastModifiedText());
    AboutBox->exec();
}

} // namespace kestrin::console
