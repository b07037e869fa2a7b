#pragma once
// The grid's record counter caption and its row colour rule.

#include <QColor>
#include <QLocale>
#include <QString>

namespace ajustor {

/// Caption of the counter label: empty when the total is 0; "1" for a total
/// of 1; "current / total" when the template is empty; otherwise the
/// template with every "<Registro>" and "<Total>" (any letter case) replaced.
/// Numbers are grouped in threes.
QString gridCounterText(qint64 current, qint64 total, const QString& captionOrig,
                        const QLocale& locale = QLocale());

struct GridRowColors {
    QColor mark;   // CorMarca
    QColor zebra1; // odd row numbers
    QColor zebra2; // even row numbers
};

/// Background of a row: with a row-number column the zebra by the row's
/// number, else white; the marked row takes the mark colour.
QColor gridRowBackground(const GridRowColors& colors, bool hasRowNumber, qint64 rowNumber, bool marked);

} // namespace ajustor
