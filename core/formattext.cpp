/*
 * Turns a message template into final text by successive replacements on one copy, escapes first
 * and numbered marks last.
 */
#include "formattext.h"

namespace ajustor {

QString FormatText(const QString& text, const ValueList& values)
{
    QString out = text;
    out.remove(QChar(0));
    out.replace(QLatin1String("\\t"), QString(QChar(9)));
    out.replace(QLatin1String("\\r"), QString(QChar(10)));
    out.replace(QLatin1String("\\n"), QString(QChar(13)));
    out.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    const qsizetype n = std::min<qsizetype>(values.size(), 20);
    // Value text goes in after the escapes, so its backslashes stay as they are.
    for (qsizetype k = 0; k < n; ++k)
        out.replace(QLatin1Char('{') + QString::number(k) + QLatin1Char('}'), values[k].textForm());
    return out;
}

} // namespace ajustor
