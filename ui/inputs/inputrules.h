#pragma once
// The rules of the composite inputs that are not about pixels: IP address
// text, the time spinners' limits, the running clock, the date range and the
// directory text.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace ajustor {

// IP address --------------------------------------------------------------

using IpOctets = std::array<int, 4>;

/// Four whole numbers of at most three digits, each 0 to 255, joined by
/// "."; nullopt for anything else (never a guess from bad text).
std::optional<IpOctets> parseIpAddress(const QString& text);
/// The octets joined by "." without leading zeros.
QString joinIpAddress(const IpOctets& octets);
/// One octet box's text as a number: empty reads 0; nullopt when it is not a
/// number of at most three digits or is above 255.
std::optional<int> octetValue(const QString& text);

// Time spinners -----------------------------------------------------------

/// What a time spinner does with a value: the hour spinner has the limit
/// 24, minutes and seconds 60. The limit wraps to 0 and -1 to limit - 1;
/// beyond them the value is set back with a message.
struct SpinnerOutcome {
    int value = 0;
    QString message; ///< empty: none; a message also ends the handling
};
SpinnerOutcome applySpinnerLimit(int value, int limit);

// Running clock -----------------------------------------------------------

/// A clock that runs from a start value by a monotonic elapsed time, so a
/// blocked interface does not make it drift, and that crosses midnight into
/// the next date.
class RunningClock {
public:
    /// Milliseconds from an arbitrary origin that never go back.
    using MonotonicSource = std::function<qint64()>;
    explicit RunningClock(MonotonicSource source = {});
    void start(const QDateTime& from);
    QDateTime now() const;

private:
    MonotonicSource source_;
    QDateTime from_;
    qint64 origin_ = 0;
};

// Date range --------------------------------------------------------------

/// A date written day/month/year (one- or two-digit day and month,
/// four-digit year); an empty text is the empty date; nullopt when the text
/// is not a date.
std::optional<QDate> parseDayMonthYear(const QString& text);
QString dayMonthYear(const QDate& date);

/// Keeps start <= end after one of them changed: the other one follows.
void keepRangeOrdered(QDate& start, QDate& end, bool startChanged);
/// A day spinner's step on `date`: days added to a set date; an empty date
/// takes the other date when that is set, else today.
QDate stepRangeDate(const QDate& date, int step, const QDate& other, const QDate& today);

// Directory ---------------------------------------------------------------

/// The directory a typed text names: empty stays empty; otherwise an
/// absolute path with "/" separators ending with "/".
QString normalizeDirectory(const QString& text);

// Where the system has drives, a directory is a drive ("C:") and a path
// written with "\" separators, or a network path ("\\server\share").

/// A network path: two backslashes and no third.
bool isNetworkPath(const QString& text);
/// The drive a typed text begins with ("d:..." gives "D:"), or nullopt.
std::optional<QString> typedDrive(const QString& text);
/// The path part as validated: empty stays empty; otherwise a leading "\"
/// (not for a network path) and a trailing "\".
QString normalizeDrivePath(const QString& text);
/// A full directory split into the drive the list shows and the text of the
/// box: a network path goes to the box whole with the first drive; a drive
/// not in the list is the first drive; "A:" is shown as "C:".
struct DriveSplit {
    QString drive;
    QString text;
};
DriveSplit splitDriveDirectory(const QString& full, const QStringList& drives);

} // namespace ajustor
