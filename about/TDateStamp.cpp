/*
 * Keeps the version stamp as ready-made texts and joins them for display. The clock is read only
 * in design mode, so a running program shows exactly what was set.
 */
#include "about/TDateStamp.h"

#include <QLocale>

namespace kestrin::about {

TDateStamp::TDateStamp(QObject* owner, StampMode mode, Clock clock)
    : QObject(owner), mode_(mode), clock_(std::move(clock)) {
    if (mode_ == StampMode::Design) {
        TakeCurrentDateTime();
        version_ = "V1.0";
    }
}

void TDateStamp::AfterLoad() {
    if (mode_ != StampMode::Design) return;
    ++versionCount_;
    TakeCurrentDateTime();
}

void TDateStamp::TakeCurrentDateTime() {
    // One reading serves both texts, so date and time cannot fall on different sides of midnight.
    const QDateTime now = clock_();
    const QLocale locale = QLocale::system();
    date_ = locale.toString(now.date(), QLocale::ShortFormat);
    time_ = locale.toString(now.time(), QLocale::LongFormat);
}

QString TDateStamp::VersionText() const {
    return version_ + "." + QString::number(versionCount_);
}

QString TDateStamp::LastModifiedText() const {
    return date_ + "  " + time_;
}

void LoadStoredStamp(TDateStamp& stamp) {
    stamp.SetVersion(kStoredVersion);
    stamp.SetDate(kStoredDate);
    stamp.SetTime(kStoredTime);
    stamp.SetVersionCount(kStoredVersionCount);
    // This must come last: in design mode it turns count 17 into 18 and replaces the stored date
    // and time, which later setters would undo.
    stamp.AfterLoad();
}

} // namespace kestrin::about
