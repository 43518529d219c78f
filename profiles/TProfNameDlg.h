#pragma once
// The small dialog that asks for the name of a new profile.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrin::profiles {

class TProfNameDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TProfNameDlg(QWidget* owner = nullptr);

    // Controls; the edit keeps its text from one use to the next.
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace kestrin::profiles
