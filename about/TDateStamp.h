#pragma once
// The program's version stamp: a version text and counter with the date and time of the last
// design change, stored with the main window.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace kestrin::about {

/// Whether the stamp lives in the designer (where loading it counts a design change) or in
/// the running program (where it only carries its stored values).
enum class StampMode { Running, Design };

class TDateStamp : public QObject {
    Q_OBJECT

  public:
    using Clock = std::function<QDateTime()>;

    /// In design mode a new stamp takes the current date and time and the version "V1.0".
    explicit TDateStamp(QObject* owner = nullptr, StampMode mode = StampMode::Running,
                        Clock clock = &QDateTime::currentDateTime);

    /// Runs after the stored values were set; in design mode it counts one more change and
    /// takes the current date and time. The running program leaves everything as stored.
    void AfterLoad();

    const QString& Version() const { return version_; }
    void SetVersion(const QString& value) { version_ = value; }
    const QString& Date() const { return date_; }
    void SetDate(const QString& value) { date_ = value; }
    const QString& Time() const { return time_; }
    void SetTime(const QString& value) { time_ = value; }
    std::int32_t VersionCount() const { return versionCount_; }
    void SetVersionCount(std::int32_t value) { versionCount_ = value; }

    int Tag() const { return tag_; }
    void SetTag(int value) { tag_ = value; }

    /// "V1.1.17": the version, a dot and the counter.
    QString VersionText() const;
    /// "05.09.96  00:58:12": the date, two blanks and the time.
    QString LastModifiedText() const;

  private:
    void TakeCurrentDateTime();

    // Field order as stored: date, time, counter, version.
    QString date_;
    QString time_;
    std::int32_t versionCount_ = 0;
    QString version_;
    int tag_ = 0;
    StampMode mode_;
    Clock clock_;
};

/// The values stored with the main window's stamp `DateStamp1`.
inline constexpr const char* kStoredVersion = "V1.1";
inline constexpr const char* kStoredDate = "05.09.96";
inline constexpr const char* kStoredTime = "00:58:12";
inline constexpr std::int32_t kStoredVersionCount = 17;

/// Sets the stored values on a stamp and runs its post-load step, as loading the window does.
void LoadStoredStamp(TDateStamp& stamp);

} // namespace kestrin::about
