#pragma once
// The main window's hints and menu captions, in one place so that wording is changed apart
// from the code that builds the controls and handles them.

#include <string>

namespace kestrin::console::texts {

inline constexpr const char* kSendMemoHint =
    "enter: hex bytes to send; or 's' for start; 'p' for stop; ',' for stop/start\n"
    "or 'x' for bytes to receive; ';' for comments; Enter to send; Ctrl-Enter for new line";
inline constexpr const char* kReceiveMemoHint =
    "received hex bytes; '+' for acknowledge, '-' for no ack, 's' start-, 'p' stop condition, "
    "'r' received byte";
inline constexpr const char* kDirectOutputHint = "direct output port access";
inline constexpr const char* kPortBoxHint = "LPT1..LPT4 or hex address";
inline constexpr const char* kBrakeBoxHint = "0...65535 or Auto";
/// The status label's credit line; showing the window appends the version.
inline constexpr const char* kStatusCreditHint =
    "Kestrin: I2C bus console for passive parallel-port adapters. Version ";

/// A brake number outside the range the box takes.
inline std::string BrakeRangeText(const std::string& typed) {
    return "'" + typed + "' is out of range: the I2C brake takes 0 to 65535, or Auto.";
}

inline constexpr const char* kFileMenu = "&File";
inline constexpr const char* kLoadCommandFileItem = "&Load command file ...";
/// Saves the command memo into its file without a dialog; with no file yet it asks for one.
inline constexpr const char* kSaveItem = "Sa&ve";
inline constexpr const char* kSaveCommandFileItem = "&Save command file ...";
inline constexpr const char* kSaveReceiveFileItem = "Save &receive file ...";
inline constexpr const char* kExitItem = "&Exit";
inline constexpr const char* kExtraMenu = "E&xtra";
inline constexpr const char* kDumpItem = "&Dump ...";
inline constexpr const char* kWireItem = "&Wire ...";
/// The Wire window's name for a recorded bus scan.
inline constexpr const char* kWireScanTitle = "I2C List";
/// ... and for the clocks of Extra/Free stuck bus.
inline constexpr const char* kWireFreeBusTitle = "Free stuck bus";
inline constexpr const char* kSettingsItem = "&Settings ...";
inline constexpr const char* kFreeBusItem = "Free stuck &bus";
inline constexpr const char* kAboutItem = "&About ...";

inline constexpr const char* kOpenKeys = "Ctrl+O";
inline constexpr const char* kSaveKeys = "Ctrl+S";
inline constexpr const char* kSaveAsKeys = "Ctrl+Shift+S";
inline constexpr const char* kQuitKeys = "Ctrl+Q";
inline constexpr const char* kDumpKeys = "Ctrl+D";
inline constexpr const char* kWireKeys = "Ctrl+T";
inline constexpr const char* kSettingsKeys = "Ctrl+P";
inline constexpr const char* kFreeBusKeys = "Ctrl+B";
inline constexpr const char* kAboutKeys = "F1";

/// What the title bar adds while the command memo holds changes no file has.
inline constexpr const char* kModifiedMark = " *";

/// The file dialogs of the main window, each with its own last folder and name.
inline constexpr const char* kLoadCommandFilePurpose = "Load command file";
inline constexpr const char* kSaveCommandFilePurpose = "Save command file";
inline constexpr const char* kSaveReceiveFilePurpose = "Save receive file";

/// Asked when the program is left with commands that no file holds.
inline constexpr const char* kSaveChangesText =
    "The command memo has changed since it was loaded or saved. Save it?";

/// After the reason the settings file cannot be written: what the program does instead.
inline constexpr const char* kSettingsInMemoryText =
    "Kestrin goes on with its settings in memory; what changes now is not saved.";

} // namespace kestrin::console::texts
