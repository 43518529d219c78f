/*
 * Builds a fixed-size dialog from hard-coded pixel places and decides when it may close. The
 * enabled state of Button1 is the one switch: while it is disabled, both reject and closeEvent
 * refuse, so the box stays up until code hides it or enables the button. Once enabled, the button,
 * Escape and the title bar's close button all end in accept. The constructor reads no version
 * stamp; it fills the Version and LastModified labels with their own names as text.
 */
#include "about/TAboutBox.h"

#include "about/ProgramPicture.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace kestrin::about {

namespace {

constexpr int kClientWidth = 298;
constexpr int kClientHeight = 254;

QFont LabelFont() {
    // A narrow sans serif, bold and 12 pixels high: the box has a fixed size, and its texts
    // must fit the places it gives them.
    QFont font("DejaVu Sans Condensed");
    font.setStyleHint(QFont::SansSerif);
    font.setStretch(QFont::SemiCondensed);
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

// The parent owns the returned label, so nothing here deletes it. The place is in the parent's
// coordinates, which for these labels means inside Panel1, not the dialog.
QLabel* MakeLabel(QWidget* parent, const QString& text, QRect place,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, bool wrap = false) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setFont(LabelFont());
    label->setAlignment(alignment);
    label->setWordWrap(wrap);
    QPalette palette = label->palette();
    // WindowText is the role a label paints its text in; setting it keeps the text black whatever
    // colour the desktop theme gives.
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
    setObjectName("AboutBox");
    setWindowTitle(kAboutCaption);
    // Fixed dialog border: no resizing, no help button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    // Children without a font of their own, such as the button, inherit this one; MakeLabel sets
    // its own font on each label.
    QFont dialogFont = font();
    dialogFont.setPixelSize(13);
    setFont(dialogFont);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(8, 8, 281, 204);
    // A lowered outer and a raised inner bevel: an etched frame.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName("ProgramIcon");
    ProgramIcon->setGeometry(8, 14, 51, 52);
    ProgramIcon->setPixmap(DrawProgramPicture());
    // The picture is 64 x 64 and the label 51 x 52, so it is scaled down to fit instead of being
    // cropped.
    ProgramIcon->setScaledContents(true);

    ProductName = MakeLabel(Panel1, "Kestrin", {70, 13, 99, 15});
    Label1 = MakeLabel(Panel1, "Version", {64, 32, 50, 15}, Qt::AlignRight | Qt::AlignVCenter);
    Version = MakeLabel(Panel1, "Version", {122, 32, 150, 15});
    Label2 =
        MakeLabel(Panel1, "Last modified", {64, 51, 82, 15}, Qt::AlignRight | Qt::AlignVCenter);
    LastModified = MakeLabel(Panel1, "LastModified", {154, 51, 122, 15});
    CreditLabel = MakeLabel(Panel1, "Bit by bit over a passive port adapter.", {6, 70, 270, 15});
    Comments =
        MakeLabel(Panel1, kCommentsText, {6, 90, 270, 45}, Qt::AlignLeft | Qt::AlignTop, true);
    Label3 = MakeLabel(Panel1, kContactText, {6, 134, 270, 30}, Qt::AlignLeft | Qt::AlignTop, true);
    Label4 =
        MakeLabel(Panel1, kDistributionText, {5, 166, 270, 30}, Qt::AlignLeft | Qt::AlignTop, true);
    Version->setObjectName("Version");
    LastModified->setObjectName("LastModified");
    Comments->setObjectName("Comments");

    Button1 = new QPushButton("&Ok", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(109, 224, 71, 26);
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    // The clicked signal goes straight to accept, past the check in reject; a disabled button
    // emits no click, so the splash state holds here too.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::reject() {
    if (!Button1->isEnabled()) return;
    // Accepting here gives the dialog the same result code for Escape as for the button, so a
    // caller of exec cannot tell them apart.
    accept();
}

void TAboutBox::closeEvent(QCloseEvent* event) {
    if (!Button1->isEnabled()) {
        event->ignore();
        return;
    }
    // The base class calls the virtual reject for a visible dialog, so closing by the title bar
    // also ends in accept.
    QDialog::closeEvent(event);
}

} // namespace kestrin::about
