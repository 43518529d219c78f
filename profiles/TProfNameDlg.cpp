/*
 * Lays out a small fixed-size dialog around one validated text field and ends it through QDialog's
 * accept or reject. The entered text stays in Edit1, and plain Escape is swallowed before QDialog
 * can act on it.
 */
#include "profiles/TProfNameDlg.h"

#include "profiles/SettingsValueValidator.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestrin::profiles {

TProfNameDlg::TProfNameDlg(QWidget* owner) : QDialog(owner) {
    setObjectName("ProfNameDlg");
    setWindowTitle("New Profile");
    setFixedSize(319, 67);
    QFont bold = font();
    bold.setPixelSize(10);
    bold.setBold(true);
    setFont(bold);

    Label1 = new QLabel("Profile &name:", this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(0, 5, 86, 23);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(93, 7, 156, 19);
    // The line edit does not take ownership of a validator, so Edit1 is also its parent and
    // deletes it.
    Edit1->setValidator(new SettingsValueValidator(Edit1));
    // The buddy makes Alt+N, from the label's mnemonic, move focus to Edit1.
    Label1->setBuddy(Edit1);

    Button1 = new QPushButton("&Ok", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(163, 33, 72, 26);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    Button2 = new QPushButton("&Cancel", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(241, 33, 72, 26);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, Button2);
}

void TProfNameDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A reused dialog could otherwise reopen with focus on the button last pressed.
    Edit1->setFocus();
}

void TProfNameDlg::keyPressEvent(QKeyEvent* event) {
    // The Cancel button has no Escape binding here; only a click or the close box cancels.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    // Return must get through to QDialog, which then clicks the default button.
    QDialog::keyPressEvent(event);
}

} // namespace kestrin::profiles
