#pragma once
// Texts that stores have lost or mangled: NULs, lone surrogates, blanks and
// quotes at the edges, comment and section marks, line breaks, control
// characters and a value of 1 MiB. A store must give each back equal or
// refuse it, and stay readable either way.

#include <QList>
#include <QString>

namespace ajustor::test {

struct HostileText {
    const char* label;
    QString text;
};

inline QList<HostileText> hostileTexts() {
    return {
        {"NUL", QString::fromUtf16(u"a\0b", 3)},
        {"lone high surrogate", QString(QChar(0xD800)) + "x"},
        {"lone low surrogate", "x" + QString(QChar(0xDC00))},
        {"surrogate pair", QString::fromUtf8("\xF0\x9D\x84\x9E")},
        {"edge blanks", "  dois lados  "},
        {"one blank", " "},
        {"leading tab", "\tx"},
        {"double quotes around", "\"entre aspas\""},
        {"single quotes around", "'entre aspas'"},
        {"lone quote", "\""},
        {"quote, blank", "\" "},
        {"semicolon first", "; como comentário"},
        {"section mark", "[Init]"},
        {"equals", "a=b=c"},
        {"type suffix", "a|N"},
        {"bar at the end", "a|"},
        {"markup", "<a>&amp;]]></a>"},
        {"accents", QString::fromUtf8("ação € ¢")},
        {"line feed", "um\ndois"},
        {"carriage return", "um\rdois"},
        {"CR LF", "um\r\ndois"},
        {"control characters", QString::fromUtf8("a\x01\x1f\x7f"
                                                 "b")},
        {"form feed first", "\fx"},
        {"1 MiB", QString(1 << 20, QChar('x'))},
    };
}

} // namespace ajustor::test
