/*
 * Converts between RTF and the plain string text_, which is the sole state: rtf() writes it out in
 * one fixed form and setRtf() parses RTF back into it. Appending and clearing go through setRtf(),
 * so an append writes out the whole document, adds to its tail and reads it all in again. Text to
 * be appended must pass through escape() first, or its backslashes and braces would be read as RTF
 * syntax.
 */
#include "richtextcontent.h"

#include <vector>

namespace ajustor {

namespace {

constexpr QChar CR(13);
constexpr QChar LF(10);

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Returns -1 for anything that is not a hex digit, so setRtf can tell a malformed \'hh from the
// valid value 0.
int hexValue(QChar c) {
    if (isDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// What the document can hold: the RTF it writes has no form for the other
// control characters, so they are dropped as they come in.
bool isKept(QChar c) {
    return c.unicode() >= 0x20 || c == CR || c == u'\t';
}

} // namespace

// With breaksAndTabs false, line ends stay raw and are dropped when setRtf reads them, while raw
// tabs come through as text.
QString RichTextContent::escape(const QString& text, bool breaksAndTabs) {
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u'{' || c == u'}') {
            // Backslashes too: left alone, "C:\temp" would read as a control word.
            out += u'\\';
            out += c;
        } else if (breaksAndTabs && (c == CR || c == LF)) {
            // A CR LF pair is one break, so its LF is stepped over and a single \par comes out.
            if (c == CR && i + 1 < text.size() && text[i + 1] == LF)
                ++i;
            out += QStringLiteral("\\par ");
        } else if (breaksAndTabs && c == u'\t') {
            out += QStringLiteral("\\tab ");
        } else {
            out += c;
        }
    }
    return out;
}

QString RichTextContent::rtf() const {
    QString out = QStringLiteral("{\\rtf1\\ansi\\deff0 ");
    out.reserve(out.size() + text_.size() + 16);
    for (const QChar c : text_) {
        const ushort u = c.unicode();
        if (c == CR)
            out += QStringLiteral("\\par ");
        else if (c == u'\t')
            out += QStringLiteral("\\tab ");
        else if (c == u'\\' || c == u'{' || c == u'}')
            out += u'\\', out += c;
        else if (u >= 0x20 && u < 0x80)
            out += c;
        else if (u >= 0x80)
            out += QStringLiteral("\\u%1?").arg(static_cast<short>(u));
    }
    out += QStringLiteral("}\r\n");
    return out;
}

void RichTextContent::setRtf(const QString& rtf) {
    QString text;
    text.reserve(rtf.size());
    // Per group: whether its text is skipped (font tables, \* destinations).
    std::vector<bool> skip{false};
    int ucSkip = 0; // fallback characters still to drop after a \uN
    const qsizetype n = rtf.size();
    auto put = [&](QChar c) {
        if (ucSkip > 0) {
            --ucSkip;
            return;
        }
        if (!skip.back() && isKept(c))
            text += c;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = rtf[i];
        if (c == u'{') {
            // A nested group inherits its parent's flag, so a group inside a font table is skipped
            // as well.
            skip.push_back(skip.back());
            ucSkip = 0;
        } else if (c == u'}') {
            // The bottom entry stays even with surplus closing braces, because put() reads
            // skip.back() and needs one.
            if (skip.size() > 1)
                skip.pop_back();
            ucSkip = 0;
        } else if (c == CR || c == LF) {
            // Raw line ends carry no meaning in RTF.
        } else if (c == u'\\') {
            if (i + 1 >= n)
                break;
            const QChar d = rtf[i + 1];
            if (d == u'\\' || d == u'{' || d == u'}') {
                put(d);
                ++i;
            } else if (d == u'\'') {
                const int hi = i + 2 < n ? hexValue(rtf[i + 2]) : -1;
                const int lo = i + 3 < n ? hexValue(rtf[i + 3]) : -1;
                if (hi >= 0 && lo >= 0) {
                    // For example, \'e9 gives 14 * 16 + 9 = 233.
                    put(QChar(hi * 16 + lo)); // the document's code page is taken as Latin-1
                    i += 3;
                } else {
                    // Passes over the backslash and apostrophe; whatever follows is read as
                    // ordinary text.
                    ++i;
                }
            } else if (d == u'*') {
                skip.back() = true;
                ++i;
            } else if (isAsciiLetter(d)) {
                qsizetype j = i + 1;
                while (j < n && isAsciiLetter(rtf[j]))
                    ++j;
                const QString word = rtf.mid(i + 1, j - i - 1);
                qsizetype k = j;
                if (k < n && rtf[k] == u'-')
                    ++k;
                while (k < n && isDigit(rtf[k]))
                    ++k;
                // A minus sign without digits is no parameter: in "\par-x" k goes back to j and
                // the hyphen stays in the text.
                const bool hasParam = k > j && !(k == j + 1 && rtf[j] == u'-');
                const int param = hasParam ? rtf.mid(j, k - j).toInt() : 0;
                if (!hasParam)
                    k = j;
                if (k < n && rtf[k] == u' ')
                    ++k; // the delimiting space belongs to the control word
                // The loop's own ++i then lands on k, the first character after the control word.
                i = k - 1;
                if (word == QLatin1String("par") || word == QLatin1String("line"))
                    put(CR);
                else if (word == QLatin1String("tab"))
                    put(QChar(u'\t'));
                else if (word == QLatin1String("u") && hasParam) {
                    // Turns the signed number back into a code unit: -3 becomes 65533, U+FFFD.
                    put(QChar(static_cast<ushort>(static_cast<short>(param))));
                    ucSkip = 1;
                } else if (word == QLatin1String("fonttbl") || word == QLatin1String("colortbl") ||
                           word == QLatin1String("stylesheet") || word == QLatin1String("info"))
                    skip.back() = true;
            } else {
                ++i; // an unknown control symbol
            }
        } else {
            put(c);
        }
    }
    text_ = text;
}

void RichTextContent::setPlainText(const QString& text) {
    QString t;
    t.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == CR || c == LF) {
            if (c == CR && i + 1 < text.size() && text[i + 1] == LF)
                ++i;
            t += CR;
        } else if (isKept(c)) {
            t += c;
        }
    }
    text_ = t;
}

void RichTextContent::clear() {
    setRtf(QStringLiteral("{}"));
}

void RichTextContent::appendEscaped(const QString& escaped) {
    QString doc = rtf();
    // Depends on rtf() ending in exactly these three characters; a different ending there needs a
    // different count here. The line end is not put back, as setRtf ignores it and rtf() writes a
    // new one.
    doc.chop(3); // the closing brace and the line end after it
    doc += escaped;
    doc += QStringLiteral("\\par }");
    setRtf(doc);
}

void RichTextContent::appendline(const QString& text) {
    appendEscaped(escape(text, false));
}

void RichTextContent::append(const QString& text) {
    appendEscaped(escape(text, true));
}

} // namespace ajustor
