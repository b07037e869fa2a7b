/*
 * Stateless helpers for error reports, colours, raw bytes, widget positions, time texts and
 * Brazilian taxpayer numbers. The time functions split seconds into parts and share one joiner,
 * which decides how parts out of range look. The two taxpayer checks strip punctuation and share
 * one check-digit routine, each passing its own weights.
 */
#include "helpers.h"

#include "msgbox.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace ajustor {

QString errorDetailsText(const ErrorRecord& e, const QString& message)
{
    QString details = QStringLiteral("Erro: ") + QString::number(e.number);
    // The breaks are the two characters \n here; FormatText turns them into real ones when MsgBox
    // prepares the message.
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
    // Red sits in the lowest byte: 255 gives "255, 0, 0" and 16711680 gives "0, 0, 255".
    const qint64 red = colour & 0xFF;
    const qint64 green = (colour >> 8) & 0xFF;
    const qint64 blue = colour >> 16;
    return QStringLiteral("%1, %2, %3").arg(red).arg(green).arg(blue);
}

quint64 NumberFromPointer(const QByteArray& bytes)
{
    quint64 n = 0;
    // Least significant byte first, so the loop runs from the end: the bytes 0x34, 0x12 give
    // 0x1234. Bytes after the eighth are ignored and an empty array gives 0.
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
    // All size bytes are copied before the end is looked for, so the whole range must be readable.
    QByteArray raw(static_cast<const char*>(address), size);
    const qsizetype pair = raw.indexOf(QByteArray("\0\0", 2));
    if (pair >= 0)
        raw.truncate(pair);
    // Dropping single NULs makes two-byte Latin text readable: 41 00 42 00 00 00 is cut at the
    // first pair to 41 00 42 and gives "AB".
    raw.replace(QByteArray("\0", 1), QByteArray());
    return QString::fromLatin1(raw).trimmed();
}

void GetObjectLocationOnForm(const QObject* control, int& left, int& top)
{
    // Adds to what left and top already hold, so the caller sets their start values. The window's
    // own position is left out.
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
    // One part outside 0 to 99 turns every part into "**", so no partly true time is shown.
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
    // Settled before the whole seconds are taken, which a number this large
    // (or NaN) would not fit: every part then needs more than two digits.
    if (std::isnan(seconds) || seconds < 0)
        return joinParts({-1, -1});
    if (seconds >= 100 * 3600.0)
        return joinParts({-1, -1, -1});
    const auto s = static_cast<qint64>(std::floor(seconds));
    const qint64 h = s / 3600, m = (s / 60) % 60, sec = s % 60;
    if (s >= 3600)
        return joinParts({h, m, sec});
    return joinParts({m, sec});
}

QString Tempo(double seconds, const QString& format)
{
    const QString f = format.trimmed().isEmpty() ? QStringLiteral("S") : format.trimmed().left(1).toUpper();
    // Far beyond 99 hours every part reads "**" in any case.
    constexpr double kBeyond = 1000 * 3600.0;
    // The bounds keep llround within range; NaN becomes a large negative number and so reads "**".
    const double bounded = std::isnan(seconds) ? -kBeyond : std::clamp(seconds, -kBeyond, kBeyond);
    // Rounds where SecToStr cuts: 59.6 gives "00:01:00" here and "00:59" there.
    auto s = static_cast<qint64>(std::llround(bounded));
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
    // Digits only, so a sign or a point fails; empty text passes.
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

bool checkDigits(const QString& t, qint64 (*w1)(qint64), qint64 (*w2)(qint64))
{
    // The weights fall below zero after the first digits, so the sums of a
    // long text grow to about 9 n² / 2: exact in 64 bits below a billion
    // characters; a longer text is no taxpayer number.
    const qsizetype n = t.size();
    if (n > 1'000'000'000)
        return false;
    qint64 sum1 = 0, sum2 = 0;
    for (qint64 i = 1; i <= n - 2; ++i) {
        const QChar c = t[i - 1];
        if (c < '0' || c > '9')
            return false;
        const qint64 d = c.unicode() - '0';
        sum1 += w1(i) * d;
        sum2 += w2(i) * d;
    }
    // Worked for a CPF starting 111444777: sum1 is 162, remainder 8, check digit 3; sum2 is 198,
    // plus 2 times 3 makes 204, remainder 6, check digit 5; the text must end in 35.
    const qint64 r1 = sum1 % 11;
    const qint64 check1 = r1 < 2 ? 0 : 11 - r1;
    const qint64 r2 = (sum2 + 2 * check1) % 11;
    const qint64 check2 = r2 < 2 ? 0 : 11 - r2;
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
    // Blank counts as valid, so a caller that requires a number must test for that itself.
    if (text.isNull() || text.trimmed().isEmpty())
        return true;
    const QString t = stripDocument(text);
    // Zeros alone would pass the check digits, both being 0, so they are refused here.
    if (t.size() < 11 || allZeros(t))
        return false;
    return checkDigits(
        t, [](qint64 i) { return 11 - i; }, [](qint64 i) { return 12 - i; });
}

bool IsValidCNPJ(const QString& text)
{
    if (text.isNull() || text.trimmed().isEmpty())
        return true;
    const QString t = stripDocument(text);
    if (t.size() < 14 || allZeros(t))
        return false;
    // The weights run 5 to 2 then 9 to 2 for the first check digit, and 6 to 2 then 9 to 3 for the
    // second; checkDigits adds the closing weight 2 itself.
    return checkDigits(
        t, [](qint64 i) { return i < 5 ? 6 - i : 14 - i; }, [](qint64 i) { return i < 6 ? 7 - i : 15 - i; });
}

QString withTrailingSeparator(const QString& folder)
{
    if (folder.endsWith('/') || folder.endsWith('\\'))
        return folder;
    return folder + '/';
}

} // namespace ajustor
