#pragma once
// The combo box's record counter: "current / total" over a column of a
// local table.

#include <QLocale>
#include <QString>

namespace ajustor {

class Cursor;

/// The caption of the counter label: empty when the column's largest value
/// over the visible rows is 0 or null (or the column is missing); otherwise
/// the title, then the current row's value and the divider (" / " when
/// empty) when that value is above 0, then the largest value. Numbers are
/// grouped in threes with the locale's separator.
QString recordCounterText(const Cursor& cursor, const QString& column, const QString& title,
                          const QString& divider, const QLocale& locale = QLocale());

/// Table and column of a "table.column" setting: the text before the first
/// "." and the text after the last one; false when there is no ".".
bool splitTableColumn(const QString& setting, QString& table, QString& column);

} // namespace ajustor
