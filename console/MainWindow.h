#pragma once
// TForm1, the program's main window and command console.

#include "about/TDateStamp.h"
#include "bus/TPI2C.h"
#include "console/CommandFile.h"
#include "console/CommandLanguage.h"
#include "console/MemoText.h"
#include "desktop/TopLevelErrorHandler.h"
#include "desktop/WidgetServices.h"
#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "platform/StatusParts.h"
#include "ports/RawPortConsent.h"
#include "wire/WireSource.h"

#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrin::about {
class TAboutBox;
}

namespace kestrin::profiles {
class TBusSettingsDlg;
}

namespace kestrin::wire {
class WireWindow;
}

namespace kestrin::console {

class CommandMemo;
class EntryBox;
class SpinButton;
class StatusLine;

/// The application title: the caption of the window and of the error boxes.
inline constexpr const char* kApplicationTitle = "Kestrin";

/// Lines the receive memo holds before appending fails and a run clears it.
inline constexpr int kReceiveMemoCapacity = 100000;

/// What Extra/Dump says when the window was built without a dump window to open (a test's).
inline constexpr const char* kNoDumpWindowText = "This window has no EEPROM dump window to open.";

/// Everything the window takes over for the whole run, or borrows; tests inject each piece.
struct TForm1Setup {
    /// The port backend: the simulated bench or a real port. Owned by the window.
    std::unique_ptr<platform::PortIo> port;
    /// Shown in the status bar, where a user sees at once which port the commands reach
    /// ("simulated bench (no parallel port found)"), followed by the port in use; empty leaves
    /// the window without a status bar line.
    std::string backendDescription;
    /// The status bar's second line: what stands there ("bench: LPT1 0378", "Philips Standard
    /// wiring", ...), part by part, the key facts marked; may be empty.
    std::vector<platform::StatusPart> backendDetails;
    /// Called after every run and bus scan (the bench writes changed EEPROM images back).
    std::function<void()> afterBusWork;
    /// Real ports: the addresses raw I/O may touch, where a typed address outside them is
    /// asked about once per run. Null on the bench.
    std::shared_ptr<platform::RawPortConsent> rawPorts;
    /// Defaults: the system's clock, beep and event pump.
    std::unique_ptr<platform::TickCounter> ticks;
    std::unique_ptr<platform::Beeper> beeper;
    std::unique_ptr<platform::MessagePump> pump;
    /// Message boxes and file dialogs; null gives Qt's, modal to this window. Not owned.
    platform::MessageService* messages = nullptr;
    std::filesystem::path settingsFile;
    /// The program argument: a command file loaded at start.
    std::optional<std::string> commandFile;
    int receiveMemoCapacity = kReceiveMemoCapacity;
    /// Where the Wire window's runs come from, made once for the driver; empty: the
    /// driver's own line log (what it drove and read back), as on a real port.
    std::function<std::unique_ptr<wire::WireSource>(bus::TPI2C& driver)> wireSource;
};

class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    /// Builds the controls, then runs the start-up (FormCreate) under the splash.
    explicit TForm1(TForm1Setup setup, QWidget* parent = nullptr);
    /// Stores the Send All state (FormDestroy), then destroys the driver.
    ~TForm1() override;

    /// What Extra/Dump does: hand the driver to the dump window and show it. The application
    /// owns that window; without one Extra/Dump says so.
    void SetDumpWindowOpener(std::function<void(bus::TPI2C&)> open) { showDump_ = std::move(open); }

    // Controls.
    QLabel* Label1;
    CommandMemo* SendMemo;
    QPlainTextEdit* ReceiveMemo;
    QPushButton* SendBtn;
    QPushButton* SendRepeatBtn;
    QPushButton* I2CListBtn;
    QPushButton* I2CCancelBtn;
    SpinButton* SpinButton1;
    QCheckBox* SendAllCB;
    QLabel* Label4;
    QLineEdit* BaseAdr0Edit;
    QLabel* Label5;
    QLineEdit* BaseAdr2Edit;
    QPushButton* SetBtn;
    QLabel* Label3;
    EntryBox* PortBox;
    QLabel* Label2;
    EntryBox* BrakeBox;
    StatusLine* BackendLabel; ///< status bar line naming the backend; null without one
    about::TDateStamp* DateStamp1;
    QAction* Loadsendfile1;
    QAction* Save1; ///< Ctrl+S: into the memo's file (FileName), without a dialog once it has one
    QAction* Savesendfile1;
    QAction* Savereceivefile1;
    QAction* Exit1;
    QAction* Dump1;
    QAction* Wire1;
    QAction* settings1;
    QAction* FreeBus1; ///< clocks a device stuck in a read free; the result on the status label
    QAction* About1;

    // Fields.
    std::unique_ptr<bus::TPI2C> I2C;
    bool Cancelled = false;
    std::unique_ptr<platform::IniFile> IniFile;
    QString FileName;
    about::TAboutBox* AboutBox = nullptr;
    profiles::TBusSettingsDlg* BusSettingsDlg = nullptr;

    // Handlers. Errors they raise go to the top-level error handler when a control or menu
    // calls them; called directly they raise.
    void FormShow();
    void FormDestroy();
    void SendBtnClick(QObject* sender);
    void I2CCancelBtnClick();
    void I2CListBtnClick();
    void PortBoxChange();
    void PortBoxKeyPress();
    void BrakeBoxKeyPress();
    void SendMemoKeyPress();
    void BrakeBoxClick();
    void SetBtnClick();
    void SpinButton1UpClick();
    void SpinButton1DownClick();
    void Loadsendfile1Click();
    void Save1Click();
    void Savesendfile1Click();
    void Savereceivefile1Click();
    void Exit1Click();
    void Dump1Click();
    void Wire1Click();
    void settings1Click();
    void FreeBus1Click();
    void About1Click();

    void SelectPort();

    /// True while a run (Send or Repeat) is in progress.
    bool Running() const { return running_; }
    /// The receive memo's lines as the console counts them.
    int ReceiveLineCount() const;
    platform::Beeper& Beeper() { return *beeper_; }
    platform::MessageService& Messages() { return *messages_; }
    platform::TopLevelErrorHandler& ErrorHandler() { return errors_; }
    /// The Wire window, made with the main window and hidden until Extra/Wire shows it.
    wire::WireWindow* Wire() const { return wireWindow_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Building the window: MainWindowLayout.cpp.
    void BuildControls();
    void BuildMenu();
    void ConnectHandlers();
    void PlaceOnScreen();
    void FormCreate();
    void StartUp();
    /// Once, when the settings file cannot be written: the reason and that the settings stay
    /// in memory. During the start-up it waits until the splash is gone.
    void SettingsNotSaved(const std::string& reason);
    bool startingUp_ = false;
    std::string unsavedNotice_;

    // The pin settings dialog and the dump window, which their own folders build.
    void CreatePinSettingsDialog();
    void ApplyActiveProfileToDriver();
    void ShowPinSettingsDialog();
    void ShowDumpWindow();
    std::function<void(bus::TPI2C&)> showDump_;

    // The Wire window and its recording of each line run and bus scan: MainWindowWire.cpp.
    void CreateWireWindow();
    /// Its first place: beside the main window, not over it where the screen has room.
    void PlaceWireWindow();
    void BeginWireRun();
    /// Hands the run to the Wire window under `title`; without `keep` the run only ends.
    void EndWireRun(const std::string& title, bool keep = true);
    std::function<std::unique_ptr<wire::WireSource>(bus::TPI2C&)> makeWireSource_;
    std::unique_ptr<wire::WireSource> wireSource_;
    wire::WireWindow* wireWindow_ = nullptr;
    bool wireWindowPlaced_ = false;
    bool wireRunning_ = false;
    platform::I2cMode wireMode_ = platform::I2cMode::Standard;

    bus::TPI2C& Driver();
    QString CommandLine(int index) const;
    void AppendReceiveLine(const QString& text);
    /// Selects the character where a command line's syntax error stands.
    void PointAtSyntaxError(int line, const SyntaxErrorInfo& error);
    void ReplaceReceiveLine(int row, const QString& text);
    void StepHexAtCaret(int delta);
    /// Applies an entry box. A refused entry is reported, and the box takes the focus back with
    /// its text selected, so that the next keys replace the fault instead of reaching the
    /// control the user was heading for.
    void ApplyEntry(EntryBox* box, const std::function<void()>& apply);
    /// Leaving a box applies it, unless it still holds the text just refused.
    void LeaveEntry(EntryBox* box, const std::function<void()>& apply);
    /// Enter in a box moves the focus on to Send, without applying the box on the way.
    void MoveOnFromEntry(EntryBox* box);
    void ApplyBrakeText(const QString& text);
    void ShowDirectOutputs();
    void SetFileCaption();
    /// The caption with the modified mark while the command memo has unsaved changes.
    void ShowCaption();
    /// Puts a loaded command file into the memo; what the reading lost goes to the status.
    void ShowCommandText(const CommandText& text);
    /// Before the program is left with a command memo changed since it was loaded or saved:
    /// Yes saves it (the save dialog may still be cancelled), No drops it, Cancel stays.
    bool MayLeaveCommands();
    /// The status bar's line: the backend, the port the driver uses, and what stands there.
    void ShowBackendLine();
    void AfterBusWork();
    /// The status label's hint: a word on its bus state where one helps, then the credit line.
    void ShowStatusHint();
    /// Runs a handler; what it raises is shown by the top-level error handler.
    void Guarded(const std::function<void()>& handler);

    // The services first, so that they outlive the driver that borrows them.
    std::unique_ptr<platform::PortIo> port_;
    std::string backendDescription_;
    std::vector<platform::StatusPart> backendDetails_;
    std::function<void()> afterBusWork_;
    std::shared_ptr<platform::RawPortConsent> rawPorts_;
    std::unique_ptr<platform::TickCounter> ticks_;
    std::unique_ptr<platform::Beeper> beeper_;
    std::unique_ptr<platform::MessagePump> pump_;
    std::unique_ptr<platform::MessageService> ownMessages_;
    platform::MessageService* messages_;
    platform::TopLevelErrorHandler errors_;
    std::filesystem::path settingsFile_;
    std::optional<std::string> commandFile_;
    int receiveMemoCapacity_;
    std::unique_ptr<platform::StatusLabel> statusLabel_;
    TextEncoding commandEncoding_ = TextEncoding::Utf8;
    QString statusHint_;
    QString caption_ = kApplicationTitle; ///< the designed caption, without the mark
    bool running_ = false;
    bool movingOnFromEntry_ = false;
};

} // namespace kestrin::console
