#pragma once
// The dump window: a live hex view of a serial I2C EEPROM. Every byte shown is read from the
// device when the grid paints it, every byte typed is written at once, a loaded image goes
// straight into the device and a save reads the device. It keeps no copy of the contents.

#include "chips/ChipCatalogue.h"
#include "dump/THexGrid.h"
#include "eeprom/EepromAccess.h"
#include "eeprom/ImageBytes.h"
#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "platform/Services.h"

#include <QMainWindow>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QAction;
class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace kestrin::dump {

struct DumpFormServices {
    platform::MessageService& messages; ///< message boxes and file dialogs
    platform::TickCounter& ticks;       ///< times the acknowledge polling after a write
    /// Called after a load and after each edit (the bench writes changed images back).
    std::function<void()> afterBusWork = {};
};

class TDumpForm : public QMainWindow {
    Q_OBJECT

  public:
    /// Created hidden; reads its [Hexdump] settings from `settingsFile`.
    TDumpForm(DumpFormServices services, std::filesystem::path settingsFile,
              QWidget* parent = nullptr);
    /// Writes its [Hexdump] settings.
    ~TDumpForm() override;

    /// The bus driver to talk through; not owned. The main window sets it before showing.
    bus::TPI2C* I2C() const { return i2c_; }
    /// The driver to use; the grid is held while any transfer of it runs, also the main
    /// window's, so that a paint served inside a clock-stretch wait starts no transfer.
    void SetI2C(bus::TPI2C* i2c);
    /// What Extra/Dump does: hand over the driver and show the window without a modal loop.
    void ShowWith(bus::TPI2C* i2c);

    std::int16_t DumpSize() const { return dumpSize_; }
    std::int16_t DeviceAdr() const { return deviceAdr_; }
    /// The selected address type: -1 (none), 0 ("8 bit") or 1 ("16 bit").
    int TypeIndex() const;
    /// Keeps the index within -1 to 1: larger values select "16 bit", smaller ones nothing.
    void SetTypeIndex(int index);

    // Handlers.
    void ReadBtnClick();
    void HexGrid1GetHexValue(THexGrid* sender, std::int32_t aAdr, std::uint8_t& value);
    void HexGrid1SetHexValue(THexGrid* sender, std::int32_t aAdr, std::uint8_t value);
    void Load1Click();
    void Save1Click();
    /// With a chip chosen: compares the chip with an image file.
    void Verify1Click();
    void Exit1Click();
    /// "none" keeps the window byte by byte; a chip sets Bytes and the address type.
    void ChipBoxChange();

    THexGrid* HexGrid1 = nullptr;
    QFrame* DumpPanel = nullptr;
    QPushButton* ReadBtn = nullptr;
    QGroupBox* TypeGrp = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* SizeEdit = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* AdrEdit = nullptr;
    QMenu* File1 = nullptr;
    QAction* Load1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Exit1 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* ChipBox = nullptr;
    QAction* Verify1 = nullptr;
    /// The status line: a device that does not acknowledge, an edit that was not written, and
    /// what the last Load, Save or Verify did.
    QLabel* StatusLine = nullptr;

    QString StatusText() const;

  private:
    class TransferScope;

    void FormCreate();
    void FormDestroy();
    void ReadDump();
    /// Reads one byte; false when a transfer was made and the device did not answer it.
    bool ReadEeprom(std::int32_t adr, std::uint8_t& value);
    /// Writes one byte; nothing when no transfer could be made (no device, bus taken).
    std::optional<eeprom::ByteWriteOutcome> WriteEeprom(std::int32_t adr, std::uint8_t value);
    /// Keeps the status line's list of devices that do not acknowledge up to date.
    void NoteAnswer(std::int32_t adr, bool answered);
    /// One line on the status line; the whole text in its tool tip.
    void ShowStatus(const std::string& text, const std::string& tip = {});
    eeprom::AddressType SelectedType() const { return eeprom::AddressTypeFromIndex(TypeIndex()); }
    bool HasDevice() const { return deviceAdr_ != eeprom::kNoDevice && i2c_ != nullptr; }
    /// A transfer runs: this window's own, or another window's on the same driver.
    bool BusTaken() const;
    void BuildControls();
    void AfterBusWork();

    // The programmer for a chosen chip (TDumpFormChip.cpp).
    void BuildChipControls();
    const chips::ChipInfo* SelectedChip() const;
    void SetChipName(const std::string& name);
    std::optional<std::uint8_t> ChipDeviceAdr(const chips::ChipInfo& chip);
    std::optional<eeprom::ChipRange> OpenChipImage(const chips::ChipInfo& chip, const char* title);
    void LoadToChip(const chips::ChipInfo& chip);
    void SaveFromChip(const chips::ChipInfo& chip);
    void VerifyChip(const chips::ChipInfo& chip);

    DumpFormServices services_;
    std::filesystem::path settingsFile_;
    std::unique_ptr<platform::IniFile> iniFile_;
    bus::TPI2C* i2c_ = nullptr;
    QMetaObject::Connection transferStarted_;
    QMetaObject::Connection transferEnded_;
    std::int16_t dumpSize_ = 0;
    std::int16_t deviceAdr_ = eeprom::kNoDevice;
    bool inTransfer_ = false;
    bool inFileRun_ = false;
    QButtonGroup* typeButtons_ = nullptr;
    QRadioButton* type8_ = nullptr;
    QRadioButton* type16_ = nullptr;
    std::set<std::uint8_t> silent_; ///< device addresses whose last transfer went unanswered
    bool statusShowsSilence_ = false;
};

} // namespace kestrin::dump
