// The main window's controls: building and placing them, the menu, and wiring each control
// to its handler. The handlers themselves are in MainWindow.cpp.
#include "console/ConsoleWidgets.h"
#include "console/MainWindow.h"
#include "console/MainWindowTexts.h"
#include "console/SettingsSection.h"

#include <QAction>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kestrin::console {

namespace {

/// The driver's status label: the bus state in Label1, whose hint follows each new text.
class BusStateLabel final : public platform::StatusLabel {
  public:
    // Takes the callback by value and moves it into the member, so the object keeps its own copy
    // for as long as it lives. Building it runs nothing; the callback first fires on the first
    // SetCaption.
    BusStateLabel(QLabel* label, std::function<void()> changed)
        : label_(label), changed_(std::move(changed)) {}
    std::string Caption() const override { return label_.Caption(); }
    // The text goes in before the callback runs, so a callback that reads the caption finds the
    // new state. It runs on every call, also when the text is the same as before.
    void SetCaption(const std::string& text) override {
        label_.SetCaption(text);
        changed_();
    }

  private:
    platform::LabelStatusLabel label_;
    std::function<void()> changed_;
};

// The size without the window frame. The three fixed strips below take 39 + 72 + 186 = 297 of the
// 578 pixels; the other 281 are shared by the menu bar, the status bar and the command memo.
constexpr int kWindowWidth = 802;
constexpr int kWindowHeight = 578;
constexpr int kTopStripHeight = 39;
constexpr int kControlStripHeight = 72;
constexpr int kReceiveMemoHeight = 186;

} // namespace

// Creates the widgets as children of the window, which deletes them through Qt's parent ownership,
// so the public pointers are borrowed. ConnectHandlers uses these pointers and must run later; the
// backend description and details must already be in their members.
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
    // The starting text is set on the label directly, before statusLabel_ exists, so no hint
    // update runs for it.
    Label1 = new QLabel(bus::kBusOkText, topStrip);
    Label1->setObjectName("Label1");
    QFont statusFont("Arial");
    statusFont.setStyleHint(QFont::SansSerif);
    // A size in pixels keeps the text in proportion to the strip's fixed height, where a point
    // size would vary with the screen's resolution.
    statusFont.setPixelSize(19);
    statusFont.setBold(true);
    Label1->setFont(statusFont);
    statusHint_ = texts::kStatusCreditHint;
    Label1->setToolTip(statusHint_);
    topRow->addWidget(Label1);
    column->addWidget(topStrip);

    SendMemo = new CommandMemo(central);
    SendMemo->setObjectName("SendMemo");
    SendMemo->setToolTip(texts::kSendMemoHint);
    // Hex bytes line up in a fixed-pitch font.
    const QFont memoFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    SendMemo->setFont(memoFont);
    // The one stretch factor in this column: when the window grows taller, the command memo takes
    // the extra height and the strips and receive memo keep theirs.
    column->addWidget(SendMemo, 1);

    auto* strip = new QFrame(central);
    strip->setFrameStyle(QFrame::Panel | QFrame::Raised);
    strip->setFixedHeight(kControlStripHeight);
    auto* grid = new QGridLayout(strip);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    // Shared by all the strip's push buttons. The ampersand in a caption makes the next letter its
    // Alt key, so a new caption needs a letter not used by another button, box label or menu.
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
    // Spans both grid rows, so the spin button stands beside the two rows of buttons; Send All and
    // Set are placed the same way.
    grid->addWidget(SpinButton1, 0, 2, 2, 1);

    SendAllCB = new QCheckBox("Send &All", strip);
    SendAllCB->setObjectName("SendAllCB");
    grid->addWidget(SendAllCB, 0, 3, 2, 1);

    SetBtn = makeButton("SetBtn", "&Set");
    // Set shows the same underlined letter as Send; two owners of Alt+S would make it only
    // move the focus, so the first button, Send, keeps it.
    SetBtn->setShortcut(QKeySequence());
    // Replaces the 80 pixels makeButton gave it, and agrees with the minimum width of grid column
    // 4 set below.
    SetBtn->setFixedWidth(56);
    grid->addWidget(SetBtn, 0, 4, 2, 1);

    // Both edits start with the text FF. This is only text: filling the edit sends nothing to the
    // port.
    auto makeHexEdit = [strip](const char* name) {
        auto* edit = new QLineEdit("FF", strip);
        edit->setObjectName(name);
        edit->setToolTip(texts::kDirectOutputHint);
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
    PortBox->setToolTip(texts::kPortBoxHint);
    BrakeBox = new EntryBox(strip);
    BrakeBox->setObjectName("BrakeBox");
    BrakeBox->setToolTip(texts::kBrakeBoxHint);
    // The insertion order fixes the list indexes: automatic is 0, standard 1 and fast 2.
    BrakeBox->addItem(kAutoBrake);
    BrakeBox->addItem(kStandardBrake);
    BrakeBox->addItem(kFastBrake);
    for (EntryBox* box : {PortBox, BrakeBox})
        box->setFixedWidth(130);
    // The buddy makes the label's Alt key work: Alt+P moves the focus to the port box, Alt+K to
    // the brake box.
    Label3->setBuddy(PortBox);
    Label2->setBuddy(BrakeBox);
    grid->addWidget(Label3, 0, 7, Qt::AlignRight);
    grid->addWidget(PortBox, 0, 8);
    grid->addWidget(Label2, 1, 7, Qt::AlignRight);
    grid->addWidget(BrakeBox, 1, 8);
    // Column 9 holds no widget. It takes up the spare width, so the controls stay together at the
    // left when the window widens.
    grid->setColumnStretch(9, 1);
    grid->setColumnMinimumWidth(4, 56);
    column->addWidget(strip);

    ReceiveMemo = new QPlainTextEdit(central);
    ReceiveMemo->setObjectName("ReceiveMemo");
    ReceiveMemo->setToolTip(texts::kReceiveMemoHint);
    ReceiveMemo->setFont(memoFont);
    ReceiveMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves the focus on instead of typing a tab character, so the last control in the tab
    // order does not trap the keyboard.
    ReceiveMemo->setTabChangesFocus(true);
    // Scroll bars that are always shown keep the visible text area the same size while lines
    // arrive.
    ReceiveMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ReceiveMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ReceiveMemo->setFixedHeight(kReceiveMemoHeight);
    column->addWidget(ReceiveMemo);

    setCentralWidget(central);

    // The member has no initializer, so null is set here to mark a window without a backend line.
    BackendLabel = nullptr;
    if (!backendDescription_.empty()) {
        // The port in use joins the line once the driver has one (ShowBackendLine).
        BackendLabel = new StatusLine(QString::fromStdString(backendDescription_), this);
        // The outer braces hold lines, the inner ones the parts of a line. A description alone
        // gives one line of one part; with details there are two lines. Details without a
        // description show nothing.
        std::vector<StatusLine::Line> lines{{{backendDescription_}}};
        if (!backendDetails_.empty()) lines.push_back(backendDetails_);
        BackendLabel->SetLines(std::move(lines));
        BackendLabel->setObjectName("BackendLabel");
        statusBar()->addWidget(BackendLabel, 1);
    }

    // Tab order follows the strip, left to right, after the command memo.
    QWidget* order[] = {SendMemo,    SendBtn,   SendRepeatBtn, I2CListBtn,   I2CCancelBtn,
                        SpinButton1, SendAllCB, SetBtn,        BaseAdr0Edit, BaseAdr2Edit,
                        PortBox,     BrakeBox,  ReceiveMemo};
    // Links neighbours in pairs: 13 widgets give 12 calls, and testing i + 1 keeps the last step
    // inside the array. Each call builds on the one before, so the pairs must run in order.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // The wrapper borrows Label1. As a member it is destroyed before the base class deletes the
    // child widgets, so the label outlives it.
    statusLabel_ = std::make_unique<BusStateLabel>(Label1, [this] { ShowStatusHint(); });
}

// Only creates the actions, which their menus own; they do nothing until ConnectHandlers connects
// them.
void TForm1::BuildMenu() {
    QMenu* file = menuBar()->addMenu(texts::kFileMenu);
    Loadsendfile1 = file->addAction(texts::kLoadCommandFileItem);
    Save1 = file->addAction(texts::kSaveItem);
    Savesendfile1 = file->addAction(texts::kSaveCommandFileItem);
    Savereceivefile1 = file->addAction(texts::kSaveReceiveFileItem);
    file->addSeparator();
    Exit1 = file->addAction(texts::kExitItem);
    QMenu* extra = menuBar()->addMenu(texts::kExtraMenu);
    Dump1 = extra->addAction(texts::kDumpItem);
    Wire1 = extra->addAction(texts::kWireItem);
    settings1 = extra->addAction(texts::kSettingsItem);
    FreeBus1 = extra->addAction(texts::kFreeBusItem);
    About1 = extra->addAction(texts::kAboutItem);
    // The keys every desktop program answers; the menus show them beside the captions.
    // Ctrl+S saves into the memo's file; the designed item with its dialog is the "save as".
    Loadsendfile1->setShortcut(QKeySequence(texts::kOpenKeys));
    Save1->setShortcut(QKeySequence(texts::kSaveKeys));
    Savesendfile1->setShortcut(QKeySequence(texts::kSaveAsKeys));
    Exit1->setShortcut(QKeySequence(texts::kQuitKeys));
    Dump1->setShortcut(QKeySequence(texts::kDumpKeys));
    Wire1->setShortcut(QKeySequence(texts::kWireKeys));
    settings1->setShortcut(QKeySequence(texts::kSettingsKeys));
    FreeBus1->setShortcut(QKeySequence(texts::kFreeBusKeys));
    About1->setShortcut(QKeySequence(texts::kAboutKeys));
}

// Needs the controls and the menu to exist. Call it once: a second call would connect everything
// again, and one click would run its handler twice.
void TForm1::ConnectHandlers() {
    auto on = [this](auto* sender, auto signal, std::function<void()> handler) {
        // Each connection keeps its own copy of the handler. Guarded stops exceptions here, since
        // they must not pass through Qt's event loop. The signal's arguments, such as the checked
        // flag of clicked, are dropped.
        connect(sender, signal, this, [this, handler] { Guarded(handler); });
    };
    // Send and Repeat share one handler, which tells them apart by the sender passed in.
    on(SendBtn, &QPushButton::clicked, [this] { SendBtnClick(SendBtn); });
    on(SendRepeatBtn, &QPushButton::clicked, [this] { SendBtnClick(SendRepeatBtn); });
    on(I2CListBtn, &QPushButton::clicked, [this] { I2CListBtnClick(); });
    on(I2CCancelBtn, &QPushButton::clicked, [this] { I2CCancelBtnClick(); });
    on(SetBtn, &QPushButton::clicked, [this] { SetBtnClick(); });
    on(SpinButton1, &SpinButton::upClicked, [this] { SpinButton1UpClick(); });
    on(SpinButton1, &SpinButton::downClicked, [this] { SpinButton1DownClick(); });
    on(SendMemo, &CommandMemo::enterPressed, [this] { SendMemoKeyPress(); });
    // A typed address is applied when the entry ends, a choice from the list at once.
    auto entry = [this](EntryBox* box, std::function<void()> apply,
                        std::function<void()> keyPress) {
        connect(box, &EntryBox::activated, this, [this, box, apply] { ApplyEntry(box, apply); });
        // Leaving goes through LeaveEntry, not ApplyEntry, so that a text just refused is not
        // applied and reported a second time.
        connect(box, &EntryBox::left, this, [this, box, apply] { LeaveEntry(box, apply); });
        // Enter runs the box's key handler in place of its apply step, but through ApplyEntry too,
        // so a refused entry is treated alike.
        connect(box, &EntryBox::enterPressed, this,
                [this, box, keyPress] { ApplyEntry(box, keyPress); });
    };
    entry(
        PortBox, [this] { PortBoxChange(); }, [this] { PortBoxKeyPress(); });
    entry(
        BrakeBox, [this] { BrakeBoxClick(); }, [this] { BrakeBoxKeyPress(); });
    on(Loadsendfile1, &QAction::triggered, [this] { Loadsendfile1Click(); });
    on(Save1, &QAction::triggered, [this] { Save1Click(); });
    on(Savesendfile1, &QAction::triggered, [this] { Savesendfile1Click(); });
    // The signal comes only when the modified state flips, not on each keystroke, so the caption
    // is redrawn just when its mark changes.
    connect(SendMemo->document(), &QTextDocument::modificationChanged, this,
            [this] { ShowCaption(); });
    on(Savereceivefile1, &QAction::triggered, [this] { Savereceivefile1Click(); });
    on(Exit1, &QAction::triggered, [this] { Exit1Click(); });
    on(Dump1, &QAction::triggered, [this] { Dump1Click(); });
    on(Wire1, &QAction::triggered, [this] { Wire1Click(); });
    on(settings1, &QAction::triggered, [this] { settings1Click(); });
    on(FreeBus1, &QAction::triggered, [this] { FreeBus1Click(); });
    on(About1, &QAction::triggered, [this] { About1Click(); });
}

void TForm1::PlaceOnScreen() {
    resize(kWindowWidth, kWindowHeight);
    if (const QScreen* screen = this->screen()) {
        // The available area leaves out task bars and docks. With an area of 1920 by 1040 at the
        // origin, the centre is (959, 519), and taking off (401, 289) puts the window at (558,
        // 230).
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kWindowWidth / 2, kWindowHeight / 2));
    }
}

} // namespace kestrin::console
