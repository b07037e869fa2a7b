/*
 * Holds the arithmetic and text rules behind the input controls, free of widgets, so that each can
 * be called with plain values. The parsers return nullopt for bad text and keep that apart from
 * empty text, which has a meaning of its own. RunningClock is the one piece with state: start()
 * fixes a moment and a reading of its source, and now() adds the time elapsed since.
 */
#include "inputrules.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace ajustor {

// "" gives 0, "007" gives 7, "255" is the highest accepted, and "256" or "-1" gives nullopt.
std::optional<int> octetValue(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    static const QRegularExpression digits(QStringLiteral("^\\d{1,3}$"));
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    const int n = t.toInt();
    if (n > 255)
        return std::nullopt;
    return n;
}

std::optional<IpOctets> parseIpAddress(const QString& text) {
    // split keeps empty parts, so "1..2.3" does count four; without the test in the loop its gap
    // would be read as 0.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    IpOctets out{};
    for (int i = 0; i < 4; ++i) {
        // Each part must be written: "1..2.3" is not an address.
        if (parts[i].trimmed().isEmpty())
            return std::nullopt;
        const std::optional<int> n = octetValue(parts[i]);
        if (!n)
            return std::nullopt;
        out[static_cast<size_t>(i)] = *n;
    }
    return out;
}

QString joinIpAddress(const IpOctets& octets) {
    return QStringLiteral("%1.%2.%3.%4").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]);
}

// With limit 60: 60 wraps to 0 and -1 to 59 in silence, 61 is set back to 59 and -2 to 0 with a
// message, and 0 to 59 pass unchanged.
SpinnerOutcome applySpinnerLimit(int value, int limit) {
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    if (value > limit)
        return {limit - 1, QStringLiteral("O valor máximo é ") + locale.toString(limit - 1)};
    if (value < -1)
        return {0, QStringLiteral("O valor mínimo é ") + locale.toString(0)};
    if (value == limit)
        return {0, {}};
    if (value == -1)
        return {limit - 1, {}};
    return {value, {}};
}

RunningClock::RunningClock(MonotonicSource source) : source_(std::move(source)) {
    if (!source_) {
        // The timer is shared by the stored function and its copies, so a copied clock keeps
        // measuring from the same origin.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        source_ = [timer] { return timer->elapsed(); };
    }
}

void RunningClock::start(const QDateTime& from) {
    from_ = from;
    origin_ = source_();
}

QDateTime RunningClock::now() const {
    if (!from_.isValid())
        return {};
    // With a reading of 5000 at the start and 8000 now, 3000 ms are added: 23:59:58 becomes
    // 00:00:01 of the next day.
    return from_.addMSecs(source_() - origin_);
}

std::optional<QDate> parseDayMonthYear(const QString& text) {
    const QString t = text.trimmed();
    // A masked box shows only its separators when empty.
    if (t.isEmpty() || QString(t).remove(QLatin1Char('/')).trimmed().isEmpty())
        return QDate();
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch m = dmy.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the shape; QDate checks the calendar. "5/3/2024" is 5 March, while
    // "31/02/2024" fits the pattern and is still refused.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString dayMonthYear(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

void keepRangeOrdered(QDate& start, QDate& end, bool startChanged) {
    // A range with an empty side is open and is left as it is.
    if (!start.isValid() || !end.isValid() || start <= end)
        return;
    if (startChanged)
        end = start;
    else
        start = end;
}

QDate stepRangeDate(const QDate& date, int step, const QDate& other, const QDate& today) {
    if (date.isValid())
        return date.addDays(step);
    // The step is not added here: the first click on an empty box shows the other date, or today,
    // itself.
    return other.isValid() ? other : today;
}

QString normalizeDirectory(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // "dados" becomes "/dados/". A lone "/" passes both tests and stays a single character.
    if (!t.startsWith(QLatin1Char('/')))
        t.prepend(QLatin1Char('/'));
    if (!t.endsWith(QLatin1Char('/')))
        t.append(QLatin1Char('/'));
    return t;
}

bool isNetworkPath(const QString& text) {
    return text.startsWith(QLatin1String("\\\\")) && !text.startsWith(QLatin1String("\\\\\\"));
}

std::optional<QString> typedDrive(const QString& text) {
    // The length is tested first because the second character is read next. "1:" is refused, as
    // only A to Z name a drive.
    if (text.size() < 2 || text[1] != QLatin1Char(':'))
        return std::nullopt;
    const QChar letter = text[0].toUpper();
    if (letter < QLatin1Char('A') || letter > QLatin1Char('Z'))
        return std::nullopt;
    return QString(letter) + QLatin1Char(':');
}

QString normalizeDrivePath(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // A network path already begins with a backslash, so its two are kept and only the end may
    // grow.
    if (!t.startsWith(QLatin1Char('\\')))
        t.prepend(QLatin1Char('\\'));
    if (!t.endsWith(QLatin1Char('\\')))
        t.append(QLatin1Char('\\'));
    return t;
}

DriveSplit splitDriveDirectory(const QString& full, const QStringList& drives) {
    const QString t = full.trimmed();
    // value(0) gives an empty text for an empty list, where indexing would be out of range.
    const QString first = drives.value(0);
    if (isNetworkPath(t))
        return {first, t};
    const std::optional<QString> typed = typedDrive(t);
    if (!typed)
        return {first, t};
    // "A:" is replaced before the lookup, so "C:" must itself be listed to be shown. The lookup is
    // case-sensitive and expects upper-case entries. With C: and D: listed, "d:\dados" splits into
    // "D:" and "\dados"; with C: alone the drive becomes "C:" and the text stays the same.
    QString drive = *typed == QLatin1String("A:") ? QStringLiteral("C:") : *typed;
    if (!drives.contains(drive))
        drive = first;
    return {drive, t.mid(2)};
}

} // namespace ajustor
