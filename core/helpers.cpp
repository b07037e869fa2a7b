#include "helpers.h"

#include "msgbox.h"

#include <QWidget>
#include <cmath>
#include <cstring>

namespace ajustor {

QString errorDetailsText(const ErrorRecord& e, const QString& message)
{
    QString details = QStringLiteral("Erro: ") + QString::number(e.number);
    details += QStringLiteral("\\nNúmero da linha: ") + QString::number(e.lineNo);
    if (!e.message.trimmed().isEmpty())
        details += QStringLiteral("\\nMessage: ") + e.message;
    if (!e.procedure.trimmed().isEmpty())
        details += QStringLiteral("\\nProcedure: ") + e.procedure;
    if (!e.details.trimmed().isEmpty())
        details += QStringLiteral("\\nDetails: ") + e.details;
    details += QStringLiteral("\\nStackLevel: ") + QString::number(e.stackLevel);
    if (!e.lineContents.trimmed().isEmpty())
        details += QStringLiteral("\\nLineContents: ") + e.lineContents;
    return message.isEmpty() ? details : message + QStringLiteral("\\n\\n") + details;
}

void ErrorDetails(const ErrorRecord& error, const QString& message, const QString& title)
{
    MsgBox(errorDetailsText(error, message), 16, title.isEmpty() ? QStringLiteral("Atenção") : title);
}

QString Translate(const QString& text, int, int) { return text; }

QString IntToRGB(qint64 colour)
{
    const qint64 red = colour & 0xFF;
    const qint64 green = (colour >> 8) & 0xFF;
    const qint64 blue = colour >> 16;
    return QStringLiteral("%1, %2, %3").arg(red).arg(green).arg(blue);
}

quint64 NumberFromPointer(const QByteArray& bytes)
{
    quint64 n = 0;
    for (qsizetype i = std::min<qsizetype>(bytes.size(), 8) - 1; i >= 0; --i)
        n = (n << 8) | static_cast<quint8>(bytes[i]);
    return n;
}

QString GetStringFromMemory(const void* address, int size)
{
    if (size <= 0)
        size = 256;
    if (!address)
        return QString();
    QByteArray raw(static_cast<const char*>(address), size);
    const qsizetype pair = raw.indexOf(QByteArray("\0\0", 2));
    if (pair >= 0)
        raw.truncate(pair);
    raw.replace(QByteArray("\0", 1), QByteArray());
    return QString::fromLatin1(raw).trimmed();
}

void GetObjectLocationOnForm(const QObject* control, int& left, int& top)
{
    for (const QObject* o = control; o && o->parent(); o = o->parent()) {
        if (!o->isWidgetType())
            continue;
        const auto* w = static_cast<const QWidget*>(o);
        if (w->isWindow())
            break;
        left += w->x();
        top += w->y();
    }
}

namespace {

QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QChar('0')); }

QString joinParts(const QList<qint64>& parts)
{
    bool overflow = false;
    for (qint64 p : parts)
        overflow = overflow || p > 99 || p < 0;
    QStringList out;
    for (qint64 p : parts)
        out << (overflow ? QStringLiteral("**") : twoDigits(p));
    return out.join(':');
}

} // namespace

QString SecToStr(double seconds)
{
    const auto s = static_cast<qint64>(std::floor(seconds));
    const qint64 h = s / 3600, m = (s / 60) % 60, sec = s % 60;
    if (s >= 3600)
        return joinParts({h, m, sec});
    return joinParts({m, sec});
}

QString Tempo(double seconds, const QString& format)
{
    const QString f = format.trimmed().isEmpty() ? QStringLiteral("S") : format.trimmed().left(1).toUpper();
    auto s = static_cast<qint64>(std::llround(seconds));
    qint64 h = s / 3600, m = (s / 60) % 60, sec = s % 60;
    if (sec == 60) { // carried into the minutes
        sec = 0;
        ++m;
    }
    if (f == "H")
        return joinParts({h});
    if (f == "M")
        return joinParts({h, m});
    return joinParts({h, m, sec});
}

bool IsNumeric(const QString& text)
{
    for (QChar c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

namespace {

QString stripDocument(const QString& text)
{
    QString t = text;
    t.remove('/').remove('-').remove('.');
    return t.trimmed();
}

bool checkDigits(const QString& t, int (*w1)(int), int (*w2)(int))
{
    const int n = static_cast<int>(t.size());
    int sum1 = 0, sum2 = 0;
    for (int i = 1; i <= n - 2; ++i) {
        const QChar c = t[i - 1];
        if (c < '0' || c > '9')
            return false;
        const int d = c.unicode() - '0';
        sum1 += w1(i) * d;
        sum2 += w2(i) * d;
    }
    const int r1 = sum1 % 11;
    const int check1 = r1 < 2 ? 0 : 11 - r1;
    const int r2 = (sum2 + 2 * check1) % 11;
    const int check2 = r2 < 2 ? 0 : 11 - r2;
    return t.right(2) == QString::number(check1) + QString::number(check2);
}

bool allZeros(const QString& t)
{
    for (QChar c : t)
        if (c != '0')
            return false;
    return true;
}

} // namespace

bool IsValidCPF(const QString& text)
{
    if (text.isNull() || text.trimmed().isEmpty())
        return true;
    const QString t = stripDocument(text);
    if (t.size() < 11 || allZeros(t))
        return false;
    return checkDigits(
        t, [](int i) { return 11 - i; }, [](int i) { return 12 - i; });
}

bool IsValidCNPJ(const QString& text)
{
    if (text.isNull() || text.trimmed().isEmpty())
        return true;
    const QString t = stripDocument(text);
    if (t.size() < 14 || allZeros(t))
        return false;
    return checkDigits(
        t, [](int i) { return i < 5 ? 6 - i : 14 - i; }, [](int i) { return i < 6 ? 7 - i : 15 - i; });
}

QString withTrailingSeparator(const QString& folder)
{
    if (folder.endsWith('/') || folder.endsWith('\\'))
        return folder;
    return folder + '/';
}

} // namespace ajustor
