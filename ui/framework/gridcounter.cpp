/*
 * Builds the text of a record counter and picks a row's background colour, both as plain functions
 * of their arguments with no stored state.
 */
#include "gridcounter.h"

#include <QRegularExpression>

namespace ajustor {

QString gridCounterText(qint64 current, qint64 total, const QString& captionOrig, const QLocale& locale) {
    if (total == 0)
        return {};
    // A single record shows "1" whatever the template or the current position.
    if (total == 1)
        return QStringLiteral("1");
    // Digits are grouped by the locale's own separator.
    const QString cur = locale.toString(current);
    const QString tot = locale.toString(total);
    if (captionOrig.isEmpty())
        return cur + QStringLiteral(" / ") + tot;
    static const QRegularExpression registro(QStringLiteral("<registro>"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression totalMark(QStringLiteral("<total>"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString out = captionOrig;
    out.replace(registro, cur);
    out.replace(totalMark, tot);
    return out;
}

QColor gridRowBackground(const GridRowColors& colors, bool hasRowNumber, qint64 rowNumber, bool marked) {
    // The mark wins over both the zebra and the plain white.
    if (marked)
        return colors.mark;
    if (!hasRowNumber)
        return QColor(255, 255, 255);
    // Comparing with 0 rather than 1 keeps negative odd numbers odd, as their remainder is -1.
    return rowNumber % 2 != 0 ? colors.zebra1 : colors.zebra2;
}

} // namespace ajustor
