#include "dump/TDumpForm.h"

#include "dump/ByteProgressDialog.h"
#include "dump/ChipChoice.h"
#include "dump/TransferScope.h"

#include "desktop/CloseKeys.h"
#include "desktop/WaitCursor.h"
#include "dump/DumpStatus.h"
#include "dump/DumpTexts.h"
#include "eeprom/AccessNumbers.h"
#include "eeprom/ImageTransfer.h"
#include "platform/Conversion.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

namespace kestrin::dump {

namespace {

/// The name a user knows a file by, without its folders.
std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

/// Bytes a Load can take from the file; an unreadable file fails in the load itself.
platform::FileDialogOptions ImageDialog(const char* title) {
    platform::FileDialogOptions options;
    options.filter = kImageFilter;
    options.defaultExtension = kImageExtension;
    options.title = title;
    return options;
}

} // namespace

TDumpForm::TDumpForm(DumpFormServices services, std::filesystem::path settingsFile, QWidget* parent)
    : QMainWindow(parent), services_(services), settingsFile_(std::move(settingsFile)) {
    BuildControls();
    FormCreate();
}

TDumpForm::~TDumpForm() {
    try {
        FormDestroy();
    } catch (const std::exception& e) {
        // The program is ending: there is no window left to show this in.
        std::cerr << "Error: " << e.what() << '\n';
    }
}

void TDumpForm::BuildControls() {
    setObjectName(QStringLiteral("DumpForm"));
    setWindowTitle(QString::fromLatin1(kDumpCaption));
    // Closing only hides this window; the main window's closing ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    DumpPanel = new QFrame(client);
    DumpPanel->setObjectName(QStringLiteral("DumpPanel"));
    DumpPanel->setFrameShape(QFrame::StyledPanel);
    DumpPanel->setFrameShadow(QFrame::Raised);
    DumpPanel->setFixedHeight(58);
    DumpPanel->setMinimumWidth(465);

    ReadBtn = new QPushButton(QStringLiteral("&Read"), DumpPanel);
    ReadBtn->setObjectName(QStringLiteral("ReadBtn"));
    ReadBtn->setGeometry(6, 19, 72, 27);
    connect(ReadBtn, &QPushButton::clicked, this, [this] { ReadBtnClick(); });

    TypeGrp = new QGroupBox(QStringLiteral("Adress type"), DumpPanel);
    TypeGrp->setObjectName(QStringLiteral("TypeGrp"));
    TypeGrp->setGeometry(90, 2, 146, 50);
    auto* types = new QHBoxLayout(TypeGrp);
    types->setContentsMargins(6, 0, 2, 2);
    type8_ = new QRadioButton(QStringLiteral("8 bit"), TypeGrp);
    type16_ = new QRadioButton(QStringLiteral("16 bit"), TypeGrp);
    types->addWidget(type8_);
    types->addWidget(type16_);
    typeButtons_ = new QButtonGroup(this);
    typeButtons_->addButton(type8_, 0);
    typeButtons_->addButton(type16_, 1);
    type8_->setChecked(true);

    Label1 = new QLabel(QStringLiteral("Bytes:"), DumpPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(240, 21, 52, 20);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SizeEdit = new QLineEdit(QStringLiteral("256"), DumpPanel);
    SizeEdit->setObjectName(QStringLiteral("SizeEdit"));
    SizeEdit->setGeometry(294, 19, 52, 23);
    Label2 = new QLabel(QStringLiteral("Adr (hex):"), DumpPanel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(348, 21, 70, 20);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AdrEdit = new QLineEdit(QStringLiteral("A0"), DumpPanel);
    AdrEdit->setObjectName(QStringLiteral("AdrEdit"));
    AdrEdit->setGeometry(420, 19, 39, 23);
    column->addWidget(DumpPanel);

    HexGrid1 = new THexGrid(client);
    HexGrid1->setObjectName(QStringLiteral("HexGrid1"));
    QFont gridFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    gridFont.setFixedPitch(true);
    gridFont.setPixelSize(13);
    HexGrid1->setFont(gridFont);
    HexGrid1->SetRowCount(3);
    HexGrid1->SetHexColCount(16);
    HexGrid1->SetHexStartAdr(0);
    HexGrid1->SetHexEndAdr(31);
    HexGrid1->SetAutoSizeCells(true);
    HexGrid1->SetAutoSizeForm(true);
    HexGrid1->SetAdr(0);
    HexGrid1->SetOnGetHexValue([this](THexGrid* sender, std::int32_t adr, std::uint8_t& value) {
        HexGrid1GetHexValue(sender, adr, value);
    });
    HexGrid1->SetOnSetHexValue([this](THexGrid* sender, std::int32_t adr, std::uint8_t value) {
        HexGrid1SetHexValue(sender, adr, value);
    });
    column->addWidget(HexGrid1, 1);
    setCentralWidget(client);

    File1 = menuBar()->addMenu(QStringLiteral("F&ile"));
    Load1 = File1->addAction(QStringLiteral("&Load ..."), this, [this] { Load1Click(); });
    Save1 = File1->addAction(QStringLiteral("&Save ..."), this, [this] { Save1Click(); });
    Exit1 = File1->addAction(QStringLiteral("&Exit"), this, [this] { Exit1Click(); });
    platform::CloseWithEscAndCtrlW(*this); // as File/Exit does
    BuildChipControls();

    StatusLine = new QLabel(this);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    statusBar()->addWidget(StatusLine, 1);

    move(238, 101);
    resize(513, 300);
}

void TDumpForm::FormCreate() {
    deviceAdr_ = eeprom::kNoDevice;
    iniFile_ = std::make_unique<platform::IniFile>(settingsFile_);
    // Shares the main window's copy when the file cannot be written; the main window says so.
    iniFile_->KeepInMemoryWhenUnwritable();
    SizeEdit->setText(QString::fromLatin1(kDefaultSize));
    AdrEdit->setText(QString::fromLatin1(kDefaultAdr));
    SetTypeIndex(kDefaultType);
    SetChipName(kNoChipText);
    try {
        SizeEdit->setText(
            QString::fromStdString(iniFile_->ReadString(kDumpSection, kSizeKey, kDefaultSize)));
        AdrEdit->setText(
            QString::fromStdString(iniFile_->ReadString(kDumpSection, kAdrKey, kDefaultAdr)));
        SetTypeIndex(iniFile_->ReadInteger(kDumpSection, kTypeKey, kDefaultType));
        SetChipName(iniFile_->ReadString(kDumpSection, kChipKey, kNoChipText));
    } catch (const platform::SettingsFileError& e) {
        // The window is made at program start, where nothing else would catch this: it opens
        // with the defaults and says why.
        services_.messages.ShowMessage(e.what(), kErrorCaption);
    }
}

void TDumpForm::FormDestroy() {
    iniFile_->WriteString(kDumpSection, kSizeKey, SizeEdit->text().toStdString());
    iniFile_->WriteString(kDumpSection, kAdrKey, AdrEdit->text().toStdString());
    iniFile_->WriteString(kDumpSection, kTypeKey, std::to_string(TypeIndex()));
    // A file that never had a chip stays as it was; a choice once made is kept, "none" too.
    const std::string chip = ChipBox->currentText().toStdString();
    if (SelectedChip() != nullptr || iniFile_->ReadString(kDumpSection, kChipKey, "") != "") {
        iniFile_->WriteString(kDumpSection, kChipKey, chip);
    }
}

void TDumpForm::ShowWith(bus::TPI2C* i2c) {
    SetI2C(i2c);
    show();
    raise();
    activateWindow();
}

void TDumpForm::SetI2C(bus::TPI2C* i2c) {
    if (i2c == i2c_) return;
    disconnect(transferStarted_);
    disconnect(transferEnded_);
    i2c_ = i2c;
    if (i2c_ == nullptr) return;
    // Our own transfers hold the grid themselves; these are the other windows' ones.
    transferStarted_ = connect(i2c_, &bus::TPI2C::TransferStarted, this, [this] {
        if (!inTransfer_) HexGrid1->SetHeld(true);
    });
    transferEnded_ = connect(i2c_, &bus::TPI2C::TransferEnded, this, [this] {
        if (!inTransfer_) HexGrid1->SetHeld(false);
    });
}

int TDumpForm::TypeIndex() const {
    return typeButtons_->checkedId();
}

void TDumpForm::SetTypeIndex(int index) {
    if (index >= 1) {
        type16_->setChecked(true);
    } else if (index == 0) {
        type8_->setChecked(true);
    } else {
        // An exclusive group cannot be emptied while it is exclusive.
        typeButtons_->setExclusive(false);
        type8_->setChecked(false);
        type16_->setChecked(false);
        typeButtons_->setExclusive(true);
    }
}

void TDumpForm::ReadBtnClick() {
    ReadDump();
}

void TDumpForm::ReadDump() {
    const auto size = eeprom::ParseDumpSize(SizeEdit->text().toStdString());
    if (size) dumpSize_ = *size;
    const auto adr = size ? eeprom::ParseDeviceAdr(AdrEdit->text().toStdString()) : std::nullopt;
    if (!size || !adr) {
        services_.messages.ShowMessage(kInvalidInputText, kErrorCaption);
        return;
    }
    // Another device starts with a clean slate; the same one keeps what it showed, so that a
    // load's result line is not replaced by the repaint that follows it.
    if (*adr != deviceAdr_) {
        silent_.clear();
        if (statusShowsSilence_) ShowStatus({});
    }
    deviceAdr_ = *adr;
    HexGrid1->SetHexEndAdr(dumpSize_ - 1);
    // The repaint reads every visible byte from the device; nothing else reads it.
    HexGrid1->viewport()->update();
}

bool TDumpForm::ReadEeprom(std::int32_t adr, std::uint8_t& value) {
    // A transfer never starts inside another one, the main window's included.
    if (BusTaken()) return true;
    TransferScope scope(*this);
    if (!HasDevice() ||
        !eeprom::LocateByte(static_cast<std::uint8_t>(deviceAdr_), SelectedType(), adr))
        return true;
    const bool answered = eeprom::ReadEepromByte(*i2c_, static_cast<std::uint8_t>(deviceAdr_),
                                                 SelectedType(), adr, value);
    NoteAnswer(adr, answered);
    return answered;
}

std::optional<eeprom::ByteWriteOutcome> TDumpForm::WriteEeprom(std::int32_t adr,
                                                               std::uint8_t value) {
    if (BusTaken()) return std::nullopt;
    TransferScope scope(*this);
    if (!HasDevice()) return std::nullopt;
    // A device that does not take the byte has no write cycle to wait for.
    const eeprom::ByteWriteOutcome outcome = eeprom::WriteEepromByteIfAnswered(
        *i2c_, services_.ticks, static_cast<std::uint8_t>(deviceAdr_), SelectedType(), adr, value);
    if (eeprom::LocateByte(static_cast<std::uint8_t>(deviceAdr_), SelectedType(), adr))
        NoteAnswer(adr, outcome != eeprom::ByteWriteOutcome::NotAnswered);
    return outcome;
}

void TDumpForm::NoteAnswer(std::int32_t adr, bool answered) {
    const auto at = eeprom::LocateByte(static_cast<std::uint8_t>(deviceAdr_), SelectedType(), adr);
    if (!at) return;
    const bool changed =
        answered ? silent_.erase(at->deviceAdr) > 0 : silent_.insert(at->deviceAdr).second;
    if (!changed) return;
    // Rows of FF look like an erased chip; the status line says when they are silence.
    if (!silent_.empty()) {
        ShowStatus(SilentDevicesText(silent_));
        statusShowsSilence_ = true;
    } else if (statusShowsSilence_) {
        ShowStatus({});
    }
}

void TDumpForm::ShowStatus(const std::string& text, const std::string& tip) {
    // One short line: a longer report (a verify's differences) keeps its first line here.
    const std::string line = text.substr(0, text.find('\n'));
    StatusLine->setText(QString::fromStdString(line));
    StatusLine->setToolTip(QString::fromStdString(tip.empty() ? text : tip));
    statusShowsSilence_ = false;
}

QString TDumpForm::StatusText() const {
    return StatusLine->text();
}

void TDumpForm::HexGrid1GetHexValue(THexGrid*, std::int32_t aAdr, std::uint8_t& value) {
    value = 0xFF;
    if (deviceAdr_ == eeprom::kNoDevice) return;
    std::uint8_t b = 0xFF;
    ReadEeprom(aAdr, b);
    value = b;
}

void TDumpForm::HexGrid1SetHexValue(THexGrid*, std::int32_t aAdr, std::uint8_t value) {
    const auto outcome = WriteEeprom(aAdr, value);
    AfterBusWork();
    if (!outcome || *outcome == eeprom::ByteWriteOutcome::Written) return;
    const auto at = eeprom::LocateByte(static_cast<std::uint8_t>(deviceAdr_), SelectedType(), aAdr);
    const std::uint8_t device = at ? at->deviceAdr : static_cast<std::uint8_t>(deviceAdr_);
    ShowStatus(*outcome == eeprom::ByteWriteOutcome::NotAnswered
                   ? EditNotWrittenText(device, aAdr)
                   : EditUnfinishedText(device, aAdr));
}

void TDumpForm::AfterBusWork() {
    if (services_.afterBusWork) services_.afterBusWork();
}

namespace {

/// Marks a Load or Save as running for as long as it runs, however it ends.
class FileRunScope {
  public:
    explicit FileRunScope(bool& running) : running_(running) { running_ = true; }
    ~FileRunScope() { running_ = false; }
    FileRunScope(const FileRunScope&) = delete;
    FileRunScope& operator=(const FileRunScope&) = delete;

  private:
    bool& running_;
};

} // namespace

bool TDumpForm::BusTaken() const {
    return inTransfer_ || (i2c_ != nullptr && i2c_->Transferring());
}

void TDumpForm::Load1Click() {
    // Also while the main window's transfer waits on a held clock: the load would write inside
    // it, and a save would find the bus taken for every byte and store 0xFF.
    if (BusTaken() || inFileRun_) return;
    if (const chips::ChipInfo* chip = SelectedChip()) {
        const FileRunScope run(inFileRun_);
        LoadToChip(*chip);
        return;
    }
    const auto file = services_.messages.GetOpenFileName(ImageDialog(kOpenTitle));
    if (!file) return;
    ByteJob job;
    job.kind = ByteJob::Kind::Load;
    job.file = FileNameOf(*file);
    job.device = static_cast<std::uint8_t>(deviceAdr_);
    {
        const FileRunScope run(inFileRun_);
        // The limit is the size the last Read or Save took, not the box's current text.
        const std::int32_t limit = dumpSize_;
        // A HEX or S-record file goes in by its records, never as its text.
        job.total = eeprom::LoadCount(*file, limit);
        ByteProgressDialog progress(this, tr("Writing"), limit, services_.ticks);
        try {
            job.done = eeprom::LoadImage(
                *file, limit,
                [this, &job](std::int32_t adr, std::uint8_t b) {
                    const auto outcome = WriteEeprom(adr, b);
                    if (outcome == eeprom::ByteWriteOutcome::NotAnswered) ++job.unanswered;
                },
                [&progress](std::int32_t done) { return progress.Step(done); });
        } catch (...) {
            AfterBusWork(); // what was written before the error stays written
            throw;
        }
    }
    AfterBusWork();
    ReadDump();
    ShowStatus(ByteJobText(job), *file);
}

void TDumpForm::Save1Click() {
    if (BusTaken() || inFileRun_) return;
    if (const chips::ChipInfo* chip = SelectedChip()) {
        const FileRunScope run(inFileRun_);
        SaveFromChip(*chip);
        return;
    }
    // A text that is no number goes to the program's error handler, as any typed number does.
    const std::int32_t size = platform::StrToInt(SizeEdit->text().toStdString());
    if (size < 1 || size > eeprom::kMaxDumpSize) {
        services_.messages.ShowMessage(kInvalidInputText, kErrorCaption);
        return;
    }
    dumpSize_ = static_cast<std::int16_t>(size);
    const auto file = services_.messages.GetSaveFileName(ImageDialog(kSaveTitle));
    if (!file) return;
    const FileRunScope run(inFileRun_);
    ByteJob job;
    job.kind = ByteJob::Kind::Save;
    job.file = FileNameOf(*file);
    job.total = dumpSize_;
    job.device = static_cast<std::uint8_t>(deviceAdr_);
    job.noDevice = deviceAdr_ == eeprom::kNoDevice;
    {
        ByteProgressDialog progress(this, tr("Reading"), dumpSize_, services_.ticks);
        job.done = eeprom::SaveImage(
            *file, dumpSize_,
            [this, &job](std::int32_t adr) {
                std::uint8_t b = 0xFF;
                if (!ReadEeprom(adr, b)) ++job.unanswered;
                return b;
            },
            [&progress](std::int32_t done) { return progress.Step(done); });
    }
    ShowStatus(ByteJobText(job), *file);
}

void TDumpForm::Verify1Click() {
    const chips::ChipInfo* chip = SelectedChip();
    if (!chip || BusTaken() || inFileRun_) return;
    const FileRunScope run(inFileRun_);
    VerifyChip(*chip);
}

void TDumpForm::Exit1Click() {
    close();
}

} // namespace kestrin::dump
