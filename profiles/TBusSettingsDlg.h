#pragma once
// The pin settings dialog: the working profile in its controls, the named profiles behind
// its buttons.

#include "profiles/ProfileStore.h"
#include "profiles/WorkingProfile.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrin::platform {
class IniFile;
class MessageService;
} // namespace kestrin::platform

namespace kestrin::bus {
class TPI2C;
}

namespace kestrin::profiles {

class TProfNameDlg;

class TBusSettingsDlg : public QDialog {
    Q_OBJECT

  public:
    /// Message boxes go through `messages`, which must outlive the dialog.
    explicit TBusSettingsDlg(platform::MessageService& messages, QWidget* owner = nullptr);
    ~TBusSettingsDlg() override;

    /// The owner's settings file object, set before any store operation; not owned.
    void SetIniFile(platform::IniFile* file) { store_.SetIniFile(file); }
    platform::IniFile* IniFile() const { return store_.IniFile(); }

    /// The New Profile dialog that Save As shows; without one the dialog makes its own.
    void SetProfNameDlg(TProfNameDlg* dialog) { profNameDlg_ = dialog; }
    TProfNameDlg& ProfNameDlg();

    // The profile store, on the controls.
    void LoadProfiles();
    void LoadProfile(const std::string& section);
    void SaveProfile(const std::string& section);
    void SaveActiveProfile();
    bool ProfileExists(const std::string& name);
    void AddProfile(const std::string& name);
    void DeleteProfile();
    bool RenameProfile(const std::string& name);
    int RestoreBuiltInProfiles();
    void ApplyToDriver(bus::TPI2C& driver);
    void ReadFromDriver(const bus::TPI2C& driver);

    /// The Settings command: the driver's values into the controls, the dialog modal, and on
    /// OK the controls into the driver and into the selected profile. True after OK. Closed
    /// otherwise after a Delete, which made another profile the active one, the driver takes
    /// that profile's stored values, so that the driver and the active profile never part.
    bool ExecuteSettings(bus::TPI2C& driver);

    /// Which profile the driver runs, for the main window's status bar: the one last applied,
    /// under its name now ("profile: Mir-Tronic"), marked where it was deleted since.
    std::string DriverProfileText() const;

    /// The working profile as the controls hold it now.
    WorkingProfile ControlsProfile() const;

    // Event handlers.
    void ProfileCbChange();
    void SaveAsBtnClick();
    void SaveBtnClick();
    void DeleteBtnClick();
    void RenameBtnClick();
    void RestoreBtnClick();

    /// The selector with tag 1..15 (ComboBox1 .. ComboBox15).
    QComboBox* ComboBox(int tag) const { return selectors_[static_cast<std::size_t>(tag - 1)]; }

    // Controls.
    QLabel* Label10;
    QComboBox* ProfileCb;
    QPushButton* SaveAsBtn;
    QPushButton* SaveBtn;
    QPushButton* DeleteBtn;
    QFrame* Panel1;
    std::array<QFrame*, kRowCount> RowPanels{}; ///< Panel2 .. Panel6
    QLabel* Label11;
    QLabel* Label12;
    QLineEdit* BAdr0Edit;
    QLabel* Label14;
    QLineEdit* BAdr2Edit;
    QPushButton* Button1;
    QPushButton* Button2;
    // Beside the designed controls, in a strip below them.
    QPushButton* RenameBtn;
    QPushButton* RestoreBtn;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    /// The controls into the working profile, and back after a store operation.
    void PullFromControls();
    void PushToControls();

    WorkingProfile profile_;
    ProfileStore store_;
    platform::MessageService& messages_;
    std::array<QComboBox*, kSelectorCount> selectors_{};
    TProfNameDlg* profNameDlg_ = nullptr;
    bool shownBefore_ = false;
    /// A Delete, Save or Save As stored a new active profile since the Settings command opened
    /// the dialog.
    bool activeProfileStored_ = false;
    /// The name of the profile last applied to the driver (none: nothing was selected), and
    /// whether it was deleted since.
    std::optional<std::string> appliedName_;
    bool appliedDeleted_ = false;
};

} // namespace kestrin::profiles
