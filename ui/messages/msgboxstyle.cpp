/*
 * Decodes the dialog type into buttons, icon and default button, each read from its own bits of
 * the magnitude, and holds two small text helpers. Type 291 (3 + 32 + 256) gives Yes/No/Cancel,
 * the question icon and the second button.
 */
#include "msgboxstyle.h"

namespace ajustor {

namespace {
// True only when all the bits are set: 32 does not pass for 48, though they share a bit.
bool hasAll(long long value, long long bits) {
    return (value & bits) == bits;
}
} // namespace

QList<MsgBoxButton> msgBoxButtons(int dialogType) {
    const long long v = dialogMagnitude(dialogType) & 7;
    const MsgBoxButton ok{QStringLiteral("&Ok"), 1};
    const MsgBoxButton cancel{QStringLiteral("&Cancelar"), 2};
    const MsgBoxButton abort{QStringLiteral("&Anular"), 3};
    const MsgBoxButton retry{QStringLiteral("&Repetir"), 4};
    const MsgBoxButton ignore{QStringLiteral("&Ignorar"), 5};
    const MsgBoxButton yes{QStringLiteral("&Sim"), 6};
    const MsgBoxButton no{QStringLiteral("&Não"), 7};
    // The sets are tried from 5 down to 1, so 6 and 7 fall on Yes/No and
    // Retry/Cancel.
    if (hasAll(v, 5))
        return {retry, cancel};
    if (hasAll(v, 4))
        return {yes, no};
    if (hasAll(v, 3))
        return {yes, no, cancel};
    if (hasAll(v, 2))
        return {abort, retry, ignore};
    if (hasAll(v, 1))
        return {ok, cancel};
    return {ok};
}

QString msgBoxIconFile(int dialogType) {
    const long long v = dialogMagnitude(dialogType);
    // 48 contains both 32 and 16, so it has to be tried before them.
    if (hasAll(v, 64))
        return QStringLiteral("IconInformation.png");
    if (hasAll(v, 48))
        return QStringLiteral("IconExclamation.png");
    if (hasAll(v, 32))
        return QStringLiteral("IconQuestion.png");
    if (hasAll(v, 16))
        return QStringLiteral("IconStop.png");
    return {};
}

// The result is an index from zero; with both bits set (768) the third button wins.
int msgBoxDefaultButton(int dialogType) {
    const long long v = dialogMagnitude(dialogType);
    if (hasAll(v, 512))
        return 2;
    if (hasAll(v, 256))
        return 1;
    return 0;
}

// Strips only the space character. Carriage returns and tabs stay, and MsgBoxLayout::compute
// relies on this when it looks for a closing carriage return.
QString trimSpaces(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

// "Salvar && &Sair" becomes "Salvar & Sair"; a single mark at the very end is dropped too.
QString withoutAccessKey(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            // "&&" stands for a literal ampersand.
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                out += u'&', ++i;
            continue;
        }
        out += caption[i];
    }
    return out;
}

} // namespace ajustor
