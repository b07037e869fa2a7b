/*
 * Turns typed dates into QDate values, placing two-digit years by process-wide settings. The
 * settings are atomics read anew for each such date, so a change affects later readings only.
 */
#include "datesettings.h"

#include <atomic>

namespace ajustor {

namespace {

std::atomic<int> g_yearsAhead{kTwoDigitYearsAhead};
std::atomic<int> g_fixedYear{0};

bool isDigits(const QString& text, qsizetype from, qsizetype count) {
    for (qsizetype i = from; i < from + count; ++i)
        if (!text.at(i).isDigit() || text.at(i).unicode() > 127)
            return false;
    return true;
}

} // namespace

int fullYear(int twoDigitYear, int current, int yearsAhead) {
    // With current 2025 and 20 years ahead, last is 2045: 25 gives 2025, while 46 gives 1946. The
    // added 100 keeps the distance back non-negative when the two digits exceed those of last.
    const int last = current + yearsAhead;
    return last - ((last % 100 - twoDigitYear) % 100 + 100) % 100;
}

int twoDigitYearsAhead() {
    return g_yearsAhead.load();
}

void setTwoDigitYearsAhead(int years) {
    g_yearsAhead.store(qBound(0, years, 99));
}

int currentYear() {
    const int fixed = g_fixedYear.load();
    return fixed > 0 ? fixed : QDate::currentDate().year();
}

void setFixedCurrentYear(int year) {
    g_fixedYear.store(qMax(0, year));
}

QDate dateFromText(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() == 10)
        return QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    // Non-ASCII digits are refused here too.
    if (t.size() != 8 || t.at(2) != QLatin1Char('/') || t.at(5) != QLatin1Char('/') || !isDigits(t, 0, 2) ||
        !isDigits(t, 3, 2) || !isDigits(t, 6, 2))
        return QDate();
    const int year = fullYear(t.mid(6, 2).toInt(), currentYear(), twoDigitYearsAhead());
    return QDate(year, t.mid(3, 2).toInt(), t.left(2).toInt());
}

} // namespace ajustor
