/*
 * Builds the "current / total" text in one pass over the visible rows, and splits the setting that
 * names its table and column. The total is the column's largest value, not a count of rows.
 */
#include "recordcounter.h"

#include "core/cursor.h"

#include <cmath>

namespace ajustor {

namespace {
QString grouped(double v, const QLocale& locale) {
    return locale.toString(static_cast<qint64>(std::llround(v)));
}
} // namespace

QString recordCounterText(const Cursor& cursor, const QString& column, const QString& title,
                          const QString& divider, const QLocale& locale) {
    const int c = cursor.fieldIndex(column);
    if (c < 0)
        return {};
    bool any = false;
    double largest = 0;
    for (int row : cursor.visibleRows()) {
        if (cursor.isNullAt(row, c))
            continue;
        const double v = cursor.valueAt(row, c).toDouble();
        // The first value is taken whatever its sign, so a column of negatives does not report the
        // initial 0.
        if (!any || v > largest)
            largest = v;
        any = true;
    }
    if (!any || largest == 0)
        return {};
    QString text = title;
    const Value current = cursor.field(column);
    // A current value of 3 and a largest of 1500 give "3 / 1,500" in an English locale.
    if (!current.isNull() && current.toDouble() > 0)
        text += grouped(current.toDouble(), locale) + (divider.isEmpty() ? QStringLiteral(" / ") : divider);
    return text + grouped(largest, locale);
}

bool splitTableColumn(const QString& setting, QString& table, QString& column) {
    const QString s = setting.trimmed();
    if (!s.contains('.'))
        return false;
    // "a.b.c" gives a and c. Both outputs are written even when an empty part makes the result
    // false.
    table = s.section('.', 0, 0).trimmed();
    column = s.section('.', -1).trimmed();
    return !table.isEmpty() && !column.isEmpty();
}

} // namespace ajustor
