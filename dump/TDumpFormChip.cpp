// The dump window's programmer: with a chip chosen in the Chip box, File/Load writes an image
// page by page and verifies it, File/Save reads the chip sequentially into an image file, and
// File/Verify compares the chip with one. With "none" these are never reached.
#include "dump/ByteProgressDialog.h"
#include "dump/ChipChoice.h"
#include "dump/DumpTexts.h"
#include "dump/JobCaption.h"
#include "dump/TDumpForm.h"
#include "dump/TransferScope.h"
#include "eeprom/AccessNumbers.h"
#include "eeprom/ImageError.h"
#include "eeprom/ImageFile.h"
#include "eeprom/ImagePlacement.h"
#include "eeprom/JobText.h"
#include "eeprom/Programmer.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace kestrin::dump {

namespace {

/// The progress dialog stepped by a programming job, which stops after its current page or
/// chunk once Cancel was pressed.
eeprom::ProgressFn Steps(ByteProgressDialog& progress) {
    // The returned function holds a reference to the dialog, so the dialog must outlive the job.
    // Callers create the dialog first and pass the function straight into Read, Write or Verify,
    // and what Step returns goes back to the job unchanged.
    return
        [&progress](std::uint32_t done) { return progress.Step(static_cast<std::int32_t>(done)); };
}

/// A file's format by its extension; any other name is a raw image, as the window has always
/// read and written.
eeprom::ImageFormat FormatOf(const std::string& file) {
    return eeprom::FormatFromExtension(file).value_or(eeprom::ImageFormat::Binary);
}

platform::FileDialogOptions ChipImageDialog(const char* title) {
    platform::FileDialogOptions options;
    options.filter = kChipImageFilter;
    options.defaultExtension = kImageExtension;
    options.title = title;
    return options;
}

} // namespace

// DumpPanel, File1 and Exit1 must exist before this runs: the first is the parent of the label and
// the box, and the other two fix the place of Verify in the menu.
void TDumpForm::BuildChipControls() {
    Label3 = new QLabel(QStringLiteral("Chip:"), DumpPanel);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(462, 21, 40, 20);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ChipBox = new QComboBox(DumpPanel);
    ChipBox->setObjectName(QStringLiteral("ChipBox"));
    ChipBox->setGeometry(504, 19, 84, 23);
    for (const std::string& item : ChipBoxItems())
        ChipBox->addItem(QString::fromStdString(item));
    ChipBox->setToolTip(tr("With a chip, Load writes by pages and verifies, Save reads the whole "
                           "chip, and Verify compares it with a file"));
    // The Chip box ends at 504 + 84 = 588, so 594 leaves 6 pixels to its right and keeps it from
    // being cut off when the window is narrowed.
    DumpPanel->setMinimumWidth(594);
    // QComboBox emits activated only for a choice made by the user. A selection set from code, as
    // in SetChipName, does not run ChipBoxChange.
    connect(ChipBox, &QComboBox::activated, this, [this] { ChipBoxChange(); });

    Verify1 = new QAction(QStringLiteral("&Verify ..."), this);
    Verify1->setEnabled(false); // only with a chip chosen
    connect(Verify1, &QAction::triggered, this, [this] { Verify1Click(); });
    File1->insertAction(Exit1, Verify1);
}

// The box's text is the only record of the choice, so this looks the chip up anew on every call.
// Null means no chip has that name, as with "none".
const chips::ChipInfo* TDumpForm::SelectedChip() const {
    return ChipFromName(ChipBox->currentText().toStdString());
}

// Selects a chip from code. A name that ChipFromName does not know falls back to the first entry.
// ChipBoxChange does not run here, so Bytes and the address type stay as they are, and Verify has
// to be enabled or disabled by hand.
void TDumpForm::SetChipName(const std::string& name) {
    const chips::ChipInfo* chip = ChipFromName(name);
    ChipBox->setCurrentIndex(
        chip ? ChipBox->findText(QString::fromLatin1(chip->name.data(), chip->name.size())) : 0);
    Verify1->setEnabled(chip != nullptr);
}

void TDumpForm::ChipBoxChange() {
    const chips::ChipInfo* chip = SelectedChip();
    Verify1->setEnabled(chip != nullptr);
    if (!chip) return; // "none" leaves Bytes and the type as they are
    SizeEdit->setText(QString::number(DumpSizeFor(*chip)));
    // The enum value is passed on as an index, so the enum must keep the numbering of
    // SetTypeIndex: 0 for "8 bit", 1 for "16 bit".
    SetTypeIndex(static_cast<int>(AddressTypeFor(*chip)));
}

// Takes the device address from the edit field and reports bad input itself, so callers just stop
// on an empty result. The address must lie within 0 to 0xFF, be even, and leave the chip's block
// bits clear. 0xA1 is refused as odd; with block bits of 0x0E, 0xA2 would be refused too, while
// 0xA0 passes.
std::optional<std::uint8_t> TDumpForm::ChipDeviceAdr(const chips::ChipInfo& chip) {
    const auto adr = eeprom::ParseDeviceAdr(AdrEdit->text().toStdString());
    if (!adr || *adr == eeprom::kNoDevice || *adr < 0 || *adr > 0xFF || (*adr & 1) ||
        (*adr & chip.BlockBits())) {
        services_.messages.ShowMessage(kInvalidInputText, kErrorCaption);
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*adr);
}

// Asks for a file, reads it and places it in the chip's address range, all without touching the
// bus. A cancelled dialog gives an empty result silently; an image or range error is shown here
// first, so callers need no message of their own.
std::optional<eeprom::ChipRange> TDumpForm::OpenChipImage(const chips::ChipInfo& chip,
                                                          const char* title) {
    const auto file = services_.messages.GetOpenFileName(ChipImageDialog(title));
    if (!file) return std::nullopt;
    try {
        const eeprom::ImageFormat format = FormatOf(*file);
        return eeprom::PlaceImage(eeprom::ReadImageFile(*file, format, chip.size), format, chip, {},
                                  *file);
    } catch (const eeprom::ImageError& e) {
        services_.messages.ShowMessage(e.what(), kErrorCaption);
    } catch (const eeprom::RangeError& e) {
        services_.messages.ShowMessage(e.what(), kErrorCaption);
    }
    return std::nullopt;
}

// Image and address are both settled before the first transfer, so bad input leaves the chip
// untouched. A missing driver ends the load without a message.
void TDumpForm::LoadToChip(const chips::ChipInfo& chip) {
    const auto range = OpenChipImage(chip, kOpenImageTitle);
    if (!range) return;
    const auto adr = ChipDeviceAdr(chip);
    if (!adr || i2c_ == nullptr) return;
    std::string text;
    std::string caption;
    {
        // The scope covers writing and verifying as one run. It ends before the message box and
        // ReadDump, so the dump is not refreshed while this run still counts as a transfer.
        const TransferScope scope(*this);
        eeprom::Programmer programmer(*i2c_, services_.ticks, chip, *adr);
        eeprom::JobReport write;
        {
            ByteProgressDialog progress(this, tr("Writing"),
                                        static_cast<std::int32_t>(range->GivenCount()),
                                        services_.ticks);
            write = programmer.Write(*range, Steps(progress));
        }
        eeprom::JobReport verify;
        // Comparing after a write that stopped early would only report the part never written, so
        // verify then keeps its default state and JobCaption gets a null pointer in its place.
        if (write.Completed()) {
            ByteProgressDialog progress(this, tr("Verifying"),
                                        static_cast<std::int32_t>(range->GivenCount()),
                                        services_.ticks);
            verify = programmer.Verify(*range, Steps(progress));
        }
        text = eeprom::DescribeWriteAndVerify(chip, write, verify);
        caption = JobCaption(write, write.Completed() ? &verify : nullptr);
    }
    AfterBusWork(); // what was written stays written, whatever the result
    services_.messages.ShowMessage(text, caption);
    ReadDump();
    ShowStatus(text);
}

// Reads the whole chip into memory and writes the file only after a complete read. Address and
// driver are checked before the file dialog, so nobody picks a target for a save that cannot
// start.
void TDumpForm::SaveFromChip(const chips::ChipInfo& chip) {
    const auto adr = ChipDeviceAdr(chip);
    if (!adr || i2c_ == nullptr) return;
    const auto file = services_.messages.GetSaveFileName(ChipImageDialog(kSaveImageTitle));
    if (!file) return;
    const eeprom::ImageFormat format = FormatOf(*file);
    // Some formats may not be able to hold the range from 0 to the chip's size. Asking before the
    // file is opened means such a choice does not touch an existing file.
    if (const std::string problem = eeprom::ImageRangeProblem(format, 0, chip.size);
        !problem.empty()) {
        services_.messages.ShowMessage(problem, kErrorCaption);
        return;
    }
    // The file is made before the first transfer, so that a target that cannot be written is
    // found before the whole chip has been read for it.
    std::optional<eeprom::ImageFileOut> out;
    try {
        out.emplace(*file);
    } catch (const eeprom::ImageError& e) {
        services_.messages.ShowMessage(e.what(), kErrorCaption);
        return;
    }
    // The buffer has exactly the chip's size, because Read is given the whole vector to fill from
    // address 0.
    std::vector<std::uint8_t> bytes(chip.size);
    eeprom::JobReport read;
    {
        const TransferScope scope(*this);
        eeprom::Programmer programmer(*i2c_, services_.ticks, chip, *adr);
        ByteProgressDialog progress(this, tr("Reading"), static_cast<std::int32_t>(chip.size),
                                    services_.ticks);
        read = programmer.Read(0, bytes, Steps(progress));
    }
    if (!read.Completed()) {
        // Half an image would pass for a whole one later: no file at all.
        const std::string text = eeprom::DescribeJob(chip, read, "read") + ", no file written";
        ShowStatus(text);
        services_.messages.ShowMessage(text, JobCaption(read));
        return;
    }
    // Creating the file succeeded, but writing its contents can still fail. That error is shown
    // and the function leaves, so the success text below is not reached.
    try {
        out->Write(format, 0, bytes);
    } catch (const eeprom::ImageError& e) {
        services_.messages.ShowMessage(e.what(), kErrorCaption);
        return;
    }
    const std::string text = eeprom::DescribeJob(chip, read, "read") + " into " + *file;
    ShowStatus(text);
    services_.messages.ShowMessage(text, JobCaption(read));
}

// Compares without writing, so unlike LoadToChip it neither calls AfterBusWork nor refreshes the
// dump. The file is chosen and placed first, then the address is checked, and only then does the
// bus run start.
void TDumpForm::VerifyChip(const chips::ChipInfo& chip) {
    const auto range = OpenChipImage(chip, kVerifyImageTitle);
    if (!range) return;
    const auto adr = ChipDeviceAdr(chip);
    if (!adr || i2c_ == nullptr) return;
    eeprom::JobReport verify;
    {
        const TransferScope scope(*this);
        eeprom::Programmer programmer(*i2c_, services_.ticks, chip, *adr);
        ByteProgressDialog progress(
            this, tr("Verifying"), static_cast<std::int32_t>(range->GivenCount()), services_.ticks);
        verify = programmer.Verify(*range, Steps(progress));
    }
    // A comparison that stopped early says nothing about the bytes after that point, so it is
    // reported as an unfinished job. Only a completed one goes on to DescribeDifferences.
    if (!verify.Completed()) {
        const std::string text = eeprom::DescribeJob(chip, verify, "compared");
        ShowStatus(text);
        services_.messages.ShowMessage(text, JobCaption(verify));
        return;
    }
    const std::string text = eeprom::DescribeDifferences(chip, verify);
    ShowStatus(text);
    services_.messages.ShowMessage(text, JobCaption(verify));
}

} // namespace kestrin::dump
