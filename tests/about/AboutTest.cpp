// The version stamp, the About box and the program picture.
#include "about/ProgramPicture.h"
#include "about/TAboutBox.h"
#include "about/TDateStamp.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace kestrin::about {
namespace {

// Checks the date stamp in its two modes, the texts, line fitting and closing rules of the about
// box, and the pixels of the program picture. TDateStamp takes its clock as a callable, so the
// stamp tests hand it fixed moments built here and compare exact values. The box tests each create
// a TAboutBox of their own, so no state passes between them. The label checks run once per table
// entry, while the other tests stand alone.
QDateTime At(int year, int month, int day, int h, int m, int s) {
    return QDateTime(QDate(year, month, day), QTime(h, m, s));
}

// The clock says 2026, yet the loaded 1996 date and the count of 17 must come through unchanged.
// VersionText joins version and count with a dot, "V1.1" and 17 giving "V1.1.17", and
// LastModifiedText puts two spaces between date and time.
TEST(TDateStampTest, TheRunningProgramKeepsTheStoredValues) {
    TDateStamp stamp(nullptr, StampMode::Running, [] { return At(2026, 12, 22, 9, 30, 0); });
    LoadStoredStamp(stamp);
    EXPECT_EQ(stamp.Version(), "V1.1");
    EXPECT_EQ(stamp.Date(), "05.09.96");
    EXPECT_EQ(stamp.Time(), "00:58:12");
    EXPECT_EQ(stamp.VersionCount(), 17);
    EXPECT_EQ(stamp.VersionText(), "V1.1.17");
    EXPECT_EQ(stamp.LastModifiedText(), "05.09.96  00:58:12");
}

TEST(TDateStampTest, InDesignModeALoadCountsAChangeAndTakesTheTime) {
    QDateTime now = At(2026, 12, 22, 9, 30, 5);
    // The lambda captures `now` by reference, so assigning to `now` further down moves this
    // stamp's clock too.
    TDateStamp fresh(nullptr, StampMode::Design, [&] { return now; });
    EXPECT_EQ(fresh.Version(), "V1.0");
    EXPECT_EQ(fresh.VersionCount(), 0);
    // The expected texts are formatted with the system locale, because a literal would match only
    // on machines with one particular setting.
    const QLocale locale = QLocale::system();
    EXPECT_EQ(fresh.Date(), locale.toString(now.date(), QLocale::ShortFormat));
    EXPECT_EQ(fresh.Time(), locale.toString(now.time(), QLocale::LongFormat));

    now = At(2027, 1, 2, 10, 0, 0);
    LoadStoredStamp(fresh);
    EXPECT_EQ(fresh.Version(), "V1.1"); // the post-load step leaves the version alone
    // The stored count of 17 plus one for this load.
    EXPECT_EQ(fresh.VersionCount(), 18);
    EXPECT_EQ(fresh.Date(), locale.toString(now.date(), QLocale::ShortFormat));
}

TEST(TAboutBoxTest, ShowsItsFixedTexts) {
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "Kestrin");
    EXPECT_EQ(box.ProductName->text(), "Kestrin");
    EXPECT_EQ(box.Version->text(), "Version");
    EXPECT_EQ(box.LastModified->text(), "LastModified");
    EXPECT_EQ(box.Comments->text().toStdString(), kCommentsText);
    EXPECT_EQ(box.Button1->text(), "&Ok");
    EXPECT_EQ(box.size(), QSize(298, 254));
}

// `label` is a pointer to a data member, so the table can name a label before any box exists.
struct AboutLineCase {
    const char* name;
    QLabel* TAboutBox::*label;
    std::vector<const char*> fragments;
};

void PrintTo(const AboutLineCase& c, std::ostream* os) {
    *os << c.name;
}

class AboutLineTest : public ::testing::TestWithParam<AboutLineCase> {};

// The distribution line says what LICENSE says; the contact line names the help that an
// installed program has (check-install shows the README and both man pages are installed).
TEST_P(AboutLineTest, NamesWhatExists) {
    TAboutBox box;
    // The outer parentheses are needed: `.*` binds more loosely than `->`, so the label must be
    // picked before text() is called on it.
    const QString text = (box.*GetParam().label)->text();
    for (const char* fragment : GetParam().fragments)
        EXPECT_TRUE(text.contains(fragment)) << text.toStdString() << " lacks " << fragment;
    EXPECT_FALSE(text.contains("unchanged")) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AboutLineTest,
    ::testing::Values(
        AboutLineCase{"Distribution",
                      &TAboutBox::Label4,
                      {"GNU General Public License", "version 3 or later"}},
        AboutLineCase{"Contact", &TAboutBox::Label3, {"README", "kestrin(1)", "kestrin-cli(1)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both lines wrap into the two text lines their places have.
TEST(TAboutBoxTest, ContactAndDistributionFitTheirPlaces) {
    TAboutBox box;
    for (QLabel* label : {box.Label3, box.Label4}) {
        // The height the text takes once wrapped at the label's present width; more than the
        // label's own height would be cut off.
        const int needed = label->heightForWidth(label->width());
        EXPECT_LE(needed, label->height()) << label->text().toStdString();
    }
}

TEST(TAboutBoxTest, EscapeClosesLikeOkButNotWhileItIsTheSplash) {
    TAboutBox box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    // A disabled button stands for the splash state, in which neither Escape nor close() may hide
    // the box.
    box.Button1->setEnabled(false);
    QTest::keyClick(&box, Qt::Key_Escape);
    box.close();
    EXPECT_TRUE(box.isVisible());

    box.Button1->setEnabled(true);
    // Attached only after the refused attempts, so the single signal counted belongs to the Escape
    // that follows.
    QSignalSpy finished(&box, &QDialog::finished);
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
    ASSERT_EQ(finished.count(), 1);
    // QDialog by itself rejects on Escape; here the result has to be the one Ok gives.
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
}

TEST(ProgramPictureTest, IsA64By64PictureWithSomethingOnIt) {
    const QImage picture = DrawProgramPicture().toImage();
    // Fatal on a mismatch, because the pixel reads below rely on 64 by 64.
    ASSERT_EQ(picture.size(), QSize(64, 64));
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0); // the corners stay clear
    EXPECT_EQ(qAlpha(picture.pixel(32, 32)), 255);
    QSet<QRgb> colours;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x)
            colours.insert(picture.pixel(x, y));
    }
    // At least nine different values, the transparent corner counting as one, so a plain fill
    // fails.
    EXPECT_GT(colours.size(), 8);
}

} // namespace
} // namespace kestrin::about
