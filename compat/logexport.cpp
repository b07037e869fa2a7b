/*
 * Converts the log to single bytes and hands them to the atomic file writer, either as one array
 * or piece by piece through a sink. Both ways share toWindows1252(), so they encode alike.
 */
#include "logexport.h"

#include "platform/atomicfile.h"

namespace ajustor {

namespace {

// Code points of the bytes 0x80..0x9F; 0 marks the five undefined bytes.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Outside the two ranges equal to Unicode, the table index gives the byte: U+2019 is at index 18
// and becomes 0x92. U+0085 is in neither and becomes "?".
char encodeOne(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] != 0 && kHigh[i] == cp)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray toWindows1252(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    while (p < end) {
        char32_t cp = *p++;
        if (cp >= 0xD800 && cp <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            // For D83D DE00 this gives 0x10000 + 0xF400 + 0x200 = 0x1F600, thus one "?" and not
            // two. An unpaired half stays as it is and also ends as "?".
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*p++ - 0xDC00);
        }
        out.append(encodeOne(cp));
    }
    return out;
}

bool writeLogFile(const QString& path, const QString& text, QString* error) {
    return platform::replaceFileAtomically(path, toWindows1252(text), error);
}

bool writeLogFile(const QString& path, const LogText& text, QString* error) {
    // Pieces end on whole characters, so no surrogate pair is split.
    return platform::replaceFileAtomically(
        path,
        [&](const platform::ContentSink& sink) {
            return text.forEachPiece([&](QStringView piece) { return sink(toWindows1252(piece)); });
        },
        error);
}

} // namespace ajustor
