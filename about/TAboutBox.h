#pragma once
// The About box: product name, version and date, a description; also the start-up splash.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace kestrin::about {

class TAboutBox : public QDialog {
    Q_OBJECT

  public:
    explicit TAboutBox(QWidget* owner = nullptr);

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Label1;
    QLabel* Version;
    QLabel* Label2;
    QLabel* LastModified;
    QLabel* CreditLabel;
    QLabel* Comments;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* Button1;

    /// Escape closes the box like OK; while it is a splash (OK disabled) nothing closes it.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
};

inline constexpr const char* kAboutCaption = "Kestrin";
inline constexpr const char* kCommentsText =
    "This program can access any passive IIC-bus interface connected to a parallel port "
    "(LPT1..LPT4).";
/// Where an installed program's user finds help: the README goes to the documentation folder
/// beside the copyright file, the man pages to man1.
inline constexpr const char* kContactText =
    "Help and reports: the README and the man pages kestrin(1) and kestrin-cli(1).";
/// As LICENSE and packaging/copyright say.
inline constexpr const char* kDistributionText =
    "Free software under the GNU General Public License, version 3 or later.";

} // namespace kestrin::about
