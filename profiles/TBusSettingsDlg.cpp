/*
 * Shows one working profile in a modal dialog and runs the store's operations on it. The controls
 * hold the current state: an operation first pulls them into the working profile, lets the store
 * act, and pushes the result back where the store may have changed it. ExecuteSettings frames a
 * session by reading the driver into the controls, then applying and saving on OK. Two pieces of
 * state outlast a single operation: whether a new active profile was stored during the session,
 * and which profile the driver last received.
 */
#include "profiles/TBusSettingsDlg.h"

#include "platform/MessageService.h"
#include "profiles/ProfileKeys.h"
#include "profiles/SettingsValueValidator.h"
#include "profiles/TProfNameDlg.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace kestrin::profiles {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

struct Rect {
    int left, top, width, height;
};

// Hands back the widget under its own type, so that creating, naming and placing fit into one
// assignment.
template <typename Widget> Widget* Place(Widget* widget, const char* name, Rect r) {
    widget->setObjectName(name);
    widget->setGeometry(r.left, r.top, r.width, r.height);
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, Rect r,
                  Qt::Alignment alignment) {
    auto* label = Place(new QLabel(text, parent), name, r);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // The label rectangles are fixed; with a wider font a right-aligned label would be cut,
    // so it grows to the left and still ends where its control begins.
    const int needed = label->sizeHint().width();
    if (alignment == Qt::AlignRight && needed > r.width) {
        // The right edge stays put: left 24 and width 76 end at 100, so a needed width of 90 moves
        // the left edge to 10. A needed width of 120 would give -20, which is held at 0, leaving a
        // width of 100.
        const int left = std::max(0, r.left + r.width - needed);
        label->setGeometry(left, r.top, r.left + r.width - left, r.height);
    }
    return label;
}

QFrame* MakePanel(QWidget* parent, const char* name, int top) {
    auto* panel = Place(new QFrame(parent), name, {7, top, 468, 33});
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

// The three columns inside a row panel: address, bit, inversion.
constexpr std::array<Rect, 3> kColumns{Rect{98, 7, 117, 21}, Rect{221, 7, 118, 21},
                                       Rect{345, 7, 117, 21}};
constexpr Rect kRowLabel{2, 7, 92, 21};
constexpr std::array<int, kRowCount> kRowTops{72, 104, 137, 169, 202};
constexpr int kExtraStripHeight = 34;

} // namespace

// The store keeps a reference to profile_, which is declared before store_ in the class and
// therefore outlives it.
TBusSettingsDlg::TBusSettingsDlg(platform::MessageService& messages, QWidget* owner)
    : QDialog(owner), store_(profile_, messages), messages_(messages) {
    BuildControls();
}

TBusSettingsDlg::~TBusSettingsDlg() = default;

void TBusSettingsDlg::BuildControls() {
    setObjectName("BusSettingsDlg");
    setWindowTitle("Pin settings for parallel interface");
    // The designed 482 x 287, and a strip below for Rename and Restore built-in.
    setFixedSize(482, 287 + kExtraStripHeight);
    QFont bold = font();
    bold.setPixelSize(11);
    bold.setBold(true);
    setFont(bold);

    Label10 = MakeLabel(this, "Label10", "&Profile:", {24, 10, 76, 21}, Qt::AlignRight);
    ProfileCb = Place(new QComboBox(this), "ProfileCb", {104, 10, 136, 21});
    // Added before the signal is connected: the first item of an empty combo box becomes current
    // at once, and ProfileCbChange would then reach for selectors that are not built yet.
    ProfileCb->addItem("ProfileCb");
    ProfileCb->setProperty("Tag", 0);
    Label10->setBuddy(ProfileCb);
    connect(ProfileCb, &QComboBox::currentIndexChanged, this, [this] { ProfileCbChange(); });

    SaveAsBtn = Place(new QPushButton("Save &As", this), "SaveAsBtn", {247, 7, 72, 26});
    SaveBtn = Place(new QPushButton("Sa&ve", this), "SaveBtn", {325, 7, 72, 26});
    DeleteBtn = Place(new QPushButton("&Delete", this), "DeleteBtn", {403, 7, 72, 26});
    connect(SaveAsBtn, &QPushButton::clicked, this, [this] { SaveAsBtnClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });

    // Column heads, centred over the row labels and the three selector columns.
    Panel1 = MakePanel(this, "Panel1", 39);
    auto* signalHead = MakeLabel(Panel1, "Label2", "Signal",
                                 {kRowLabel.left, 6, kRowLabel.width, 21}, Qt::AlignHCenter);
    const std::array<const char*, 3> heads{"Adress", "Bit", "Inversion"};
    const std::array<const char*, 3> headNames{"Label3", "Label4", "Label5"};
    for (std::size_t c = 0; c < 3; ++c)
        MakeLabel(Panel1, headNames[c], heads[c], {kColumns[c].left, 6, kColumns[c].width, 21},
                  Qt::AlignHCenter);

    for (int row = 0; row < kRowCount; ++row) {
        const std::string panelName = "Panel" + std::to_string(row + 2);
        QFrame* panel = MakePanel(this, panelName.c_str(), kRowTops[row]);
        RowPanels[static_cast<std::size_t>(row)] = panel;
        const std::string labelName = "RowLabel" + std::to_string(row + 1);
        QLabel* label =
            MakeLabel(panel, labelName.c_str(), kRowCaptions[row], kRowLabel, Qt::AlignRight);
        for (int column = 0; column < 3; ++column) {
            // Tags run from 1, row by row: row 2, column 1 gives 2 * 3 + 1 + 1 = 8, kept in
            // selectors_[7]. The same number is the key in a profile's section, so a changed
            // layout would change the meaning of stored files.
            const int tag = row * 3 + column + 1;
            const std::string name = "ComboBox" + std::to_string(tag);
            auto* box = Place(new QComboBox(panel), name.c_str(), kColumns[column]);
            box->setProperty("Tag", tag);
            for (const auto& item : SelectorItems(ColumnOfTag(tag)))
                box->addItem(Q(item));
            box->setCurrentIndex(0);
            selectors_[static_cast<std::size_t>(tag - 1)] = box;
            if (column == 0) label->setBuddy(box);
        }
    }
    signalHead->setBuddy(ComboBox(1));

    Label11 = MakeLabel(this, "Label11", "Default settings of output ports:", {7, 238, 200, 16},
                        Qt::AlignLeft);
    Label12 = MakeLabel(this, "Label12", "BaseAdr+&0 (hex):", {8, 256, 105, 21}, Qt::AlignRight);
    BAdr0Edit = Place(new QLineEdit("ff", this), "BAdr0Edit", {117, 257, 33, 19});
    BAdr0Edit->setValidator(new SettingsValueValidator(BAdr0Edit));
    Label12->setBuddy(BAdr0Edit);
    Label14 = MakeLabel(this, "Label14", "BaseAdr+&2 (hex):", {160, 256, 105, 21}, Qt::AlignRight);
    BAdr2Edit = Place(new QLineEdit("ff", this), "BAdr2Edit", {273, 257, 33, 19});
    BAdr2Edit->setValidator(new SettingsValueValidator(BAdr2Edit));
    Label14->setBuddy(BAdr2Edit);

    Button1 = Place(new QPushButton("&OK", this), "Button1", {319, 254, 72, 26});
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    Button2 = Place(new QPushButton("&Cancel", this), "Button2", {397, 254, 72, 26});
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    RenameBtn = Place(new QPushButton("Rena&me ...", this), "RenameBtn", {7, 290, 90, 26});
    RestoreBtn =
        Place(new QPushButton("Restore &built-in", this), "RestoreBtn", {103, 290, 120, 26});
    // A dialog's push buttons are auto-default, so Enter presses the one with the focus. Switched
    // off here, Enter on these two goes to the default button, OK.
    RenameBtn->setAutoDefault(false);
    RestoreBtn->setAutoDefault(false);
    connect(RenameBtn, &QPushButton::clicked, this, [this] { RenameBtnClick(); });
    connect(RestoreBtn, &QPushButton::clicked, this, [this] { RestoreBtnClick(); });

    // Tab order: profile box, its three buttons, the rows left to right, the edits, OK, Cancel.
    QWidget* previous = ProfileCb;
    // Qt links the tab order in pairs, so the calls below must run from front to back, each
    // starting from the widget linked last.
    const auto chain = [&previous, this](QWidget* next) {
        setTabOrder(previous, next);
        previous = next;
    };
    chain(SaveAsBtn);
    chain(SaveBtn);
    chain(DeleteBtn);
    for (QComboBox* box : selectors_)
        chain(box);
    chain(BAdr0Edit);
    chain(BAdr2Edit);
    chain(Button1);
    chain(Button2);
    chain(RenameBtn);
    chain(RestoreBtn);
}

// Sets the focus at the first showing only; later showings leave it where Qt has it.
void TBusSettingsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shownBefore_) ProfileCb->setFocus();
    shownBefore_ = true;
}

// Created on first need and owned by this dialog through Qt's parent link; one set from outside is
// used instead.
TProfNameDlg& TBusSettingsDlg::ProfNameDlg() {
    if (!profNameDlg_) profNameDlg_ = new TProfNameDlg(this);
    return *profNameDlg_;
}

WorkingProfile TBusSettingsDlg::ControlsProfile() const {
    WorkingProfile p;
    for (int i = 0; i < ProfileCb->count(); ++i)
        p.names.push_back(ProfileCb->itemText(i).toStdString());
    // A combo box without a selection reports -1, the same value the store uses for none; the
    // selectors below follow the same rule.
    p.selected = ProfileCb->currentIndex();
    for (int tag = 1; tag <= kSelectorCount; ++tag)
        p.SetSelector(tag, ComboBox(tag)->currentIndex());
    p.default0 = BAdr0Edit->text().toStdString();
    p.default2 = BAdr2Edit->text().toStdString();
    return p;
}

// Replaces the whole working profile, names and selection included. A store change that was not
// pushed to the controls is therefore lost at the next pull.
void TBusSettingsDlg::PullFromControls() {
    profile_ = ControlsProfile();
}

void TBusSettingsDlg::PushToControls() {
    // The store's own changes must not run ProfileCbChange; only the user's choice does.
    const QSignalBlocker block(ProfileCb);
    // The box is refilled only when the names differ. The selection is set afterwards in either
    // case, since clear() drops it.
    if (ControlsProfile().names != profile_.names) {
        ProfileCb->clear();
        for (const auto& name : profile_.names)
            ProfileCb->addItem(Q(name));
    }
    ProfileCb->setCurrentIndex(profile_.selected);
    for (int tag = 1; tag <= kSelectorCount; ++tag)
        ComboBox(tag)->setCurrentIndex(profile_.Selector(tag));
    BAdr0Edit->setText(Q(profile_.default0));
    BAdr2Edit->setText(Q(profile_.default2));
}

void TBusSettingsDlg::LoadProfiles() {
    PullFromControls();
    store_.LoadProfiles();
    // Cleared and refilled, as the list is read anew from the file.
    const QSignalBlocker block(ProfileCb);
    // PushToControls sets a blocker of its own inside this one. Each restores the state it found,
    // so the signals stay off until this method returns.
    ProfileCb->clear();
    PushToControls();
}

void TBusSettingsDlg::LoadProfile(const std::string& section) {
    PullFromControls();
    store_.LoadProfile(section);
    PushToControls();
}

// Nothing is pushed back, because saving leaves the working profile as it was.
void TBusSettingsDlg::SaveProfile(const std::string& section) {
    PullFromControls();
    store_.SaveProfile(section);
}

void TBusSettingsDlg::SaveActiveProfile() {
    PullFromControls();
    store_.SaveActiveProfile();
    // Reached only when the store did not throw, so a failed save does not count as a stored
    // profile.
    activeProfileStored_ = true;
}

bool TBusSettingsDlg::ProfileExists(const std::string& name) {
    PullFromControls();
    return store_.ProfileExists(name);
}

void TBusSettingsDlg::AddProfile(const std::string& name) {
    PullFromControls();
    // The store reports no result, so the length of the list tells a refusal from an addition:
    // three names stay three for a duplicate and become four otherwise.
    const std::size_t countBefore = profile_.names.size();
    try {
        store_.AddProfile(name);
    } catch (...) {
        // A failed write still leaves the list as far as it got; show that, then report.
        PushToControls();
        throw;
    }
    // A duplicate name stores nothing; a new name is the active profile now.
    if (profile_.names.size() != countBefore) activeProfileStored_ = true;
    PushToControls();
}

void TBusSettingsDlg::DeleteProfile() {
    PullFromControls();
    const int k = profile_.selected;
    // Has to be settled before the store acts, since afterwards the name is gone from the list and
    // the selection points at a neighbour.
    const bool applied = k >= 0 && k < static_cast<int>(profile_.names.size()) && appliedName_ &&
                         profile_.names[static_cast<std::size_t>(k)] == *appliedName_;
    try {
        if (store_.DeleteProfile()) {
            activeProfileStored_ = true;
            // The applied name is kept and only marked, because the driver still runs that map and
            // DriverProfileText needs both.
            if (applied) appliedDeleted_ = true;
        }
    } catch (...) {
        PushToControls();
        throw;
    }
    PushToControls();
}

bool TBusSettingsDlg::RenameProfile(const std::string& name) {
    PullFromControls();
    const int k = profile_.selected;
    // Kept from before the store call, which overwrites the name in the list.
    const std::optional<std::string> old =
        k >= 0 && k < static_cast<int>(profile_.names.size())
            ? std::optional<std::string>(profile_.names[static_cast<std::size_t>(k)])
            : std::nullopt;
    bool renamed = false;
    try {
        renamed = store_.RenameProfile(name);
    } catch (...) {
        PushToControls();
        throw;
    }
    // The applied name follows a rename unless that profile was deleted. If A was applied and
    // deleted, and another profile was then saved as A and renamed to B, the driver still runs the
    // deleted A, so the name must not change.
    if (renamed && old && appliedName_ == old && !appliedDeleted_) appliedName_ = name;
    PushToControls();
    return renamed;
}

int TBusSettingsDlg::RestoreBuiltInProfiles() {
    PullFromControls();
    // The store selects a restored profile only where nothing was selected; comparing before and
    // after shows whether that happened.
    const int selectedBefore = profile_.selected;
    int restored = 0;
    try {
        restored = store_.RestoreBuiltInProfiles();
    } catch (...) {
        PushToControls();
        throw;
    }
    // Where one came back as the selected profile, it is the active one now.
    if (selectedBefore < 0 && profile_.selected >= 0) activeProfileStored_ = true;
    PushToControls();
    return restored;
}

// The name is recorded after the driver has taken the values, and the deleted mark is cleared
// because the applied profile comes from the present list. With nothing selected no name is kept.
void TBusSettingsDlg::ApplyToDriver(bus::TPI2C& driver) {
    PullFromControls();
    store_.ApplyToDriver(driver);
    const int k = profile_.selected;
    appliedName_ = k >= 0 && k < static_cast<int>(profile_.names.size())
                       ? std::optional<std::string>(profile_.names[static_cast<std::size_t>(k)])
                       : std::nullopt;
    appliedDeleted_ = false;
}

std::string TBusSettingsDlg::DriverProfileText() const {
    return profiles::DriverProfileText(appliedName_, appliedDeleted_);
}

void TBusSettingsDlg::ReadFromDriver(const bus::TPI2C& driver) {
    // The pull keeps the names and the selection current, so the push after reading the driver
    // does not bring back an older list.
    PullFromControls();
    store_.ReadFromDriver(driver);
    PushToControls();
}

bool TBusSettingsDlg::ExecuteSettings(bus::TPI2C& driver) {
    ReadFromDriver(driver);
    // Cleared for each opening, so that only what is stored while the dialog is up counts after a
    // cancel.
    activeProfileStored_ = false;
    if (exec() == QDialog::Accepted) {
        // Both calls pull the controls anew, so the driver and the file get the values from the
        // same state of the dialog.
        ApplyToDriver(driver);
        SaveActiveProfile();
        return true;
    }
    if (activeProfileStored_) {
        // Delete, Save and Save As make another profile (or new values) the active one at once.
        // Left on its old map, the driver would be read into the next opening under the active
        // profile's name, and OK there would store the old wiring over what was just stored.
        PullFromControls();
        // The active number comes from the file, so a profile merely picked in the box is not
        // applied. After deleting B from A, B, C and cancelling, the active number is 1 and the
        // driver gets C. With no profile left, this returns false and the driver keeps its map.
        const bool loaded = store_.LoadActiveProfile();
        PushToControls();
        if (loaded) ApplyToDriver(driver);
    }
    return false;
}

// Runs for the user's choice, and unsaved edits in the controls are replaced by the stored values.
// The active number in the file stays as it is until a save.
void TBusSettingsDlg::ProfileCbChange() {
    LoadProfile(ProfileSection(ProfileCb->currentIndex()));
}

void TBusSettingsDlg::SaveAsBtnClick() {
    TProfNameDlg& dialog = ProfNameDlg();
    if (dialog.exec() == QDialog::Accepted) AddProfile(dialog.Edit1->text().toStdString());
}

void TBusSettingsDlg::SaveBtnClick() {
    SaveActiveProfile();
}

void TBusSettingsDlg::DeleteBtnClick() {
    // With no profile selected there is nothing to delete, so there is nothing to ask either.
    if (ProfileCb->currentIndex() < 0) return;
    const std::string name = ProfileCb->currentText().toStdString();
    // The question is worded according to whether the name is a built-in one, compared exactly; a
    // renamed built-in profile is asked about like any other.
    if (messages_.Confirm(DeleteQuestionText(name, IsBuiltInName(name)), kDeleteCaption))
        DeleteProfile();
}

void TBusSettingsDlg::RenameBtnClick() {
    if (ProfileCb->currentIndex() < 0) return;
    TProfNameDlg& dialog = ProfNameDlg();
    // The name dialog serves Save As, whose edit keeps the name typed last; Rename borrows it
    // and gives both back.
    const QString title = dialog.windowTitle();
    const QString typedForSaveAs = dialog.Edit1->text();
    dialog.setWindowTitle(kRenameCaption);
    dialog.Edit1->setText(ProfileCb->currentText());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Read before the edit gets its former text back, or the new name would be lost.
    const std::string name = dialog.Edit1->text().toStdString();
    dialog.setWindowTitle(title);
    dialog.Edit1->setText(typedForSaveAs);
    // Comes last, so the borrowed dialog already has its title and text back even if the rename
    // throws.
    if (accepted) RenameProfile(name);
}

void TBusSettingsDlg::RestoreBtnClick() {
    // Zero means every built-in name is already in the list; without the message the click would
    // seem to do nothing.
    if (RestoreBuiltInProfiles() == 0)
        messages_.ShowMessage(kNothingToRestoreText, kRestoreCaption);
}

} // namespace kestrin::profiles
