#pragma once
// What the fuzz targets share: turning the fuzzer's bytes into texts (UTF-16
// code units as they come, so lone surrogates and NULs reach the code), a
// scratch folder, and a check that stops the run with the input's story.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace ajustor::fuzz {

/// Stops the run (libFuzzer then keeps the input) when a promise is broken.
#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: broken promise: %s\n", __FILE__, __LINE__, #cond);                  \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

/// The bytes as UTF-16LE code units (an odd last byte is dropped).
inline QString utf16Text(const uint8_t* data, size_t size) {
    return QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
}

/// The bytes as UTF-8 (invalid sequences become U+FFFD).
inline QString utf8Text(const uint8_t* data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

/// Splits the input at the first "sep" byte: a head (e.g. a key) and the rest.
inline std::pair<QByteArray, QByteArray> splitAt(const QByteArray& in, char sep) {
    const qsizetype at = in.indexOf(sep);
    if (at < 0)
        return {in, {}};
    return {in.left(at), in.mid(at + 1)};
}

/// A folder of this process for file-backed targets, removed at exit.
inline const QString& scratchFolder() {
    static QTemporaryDir dir;
    static const QString path = dir.path();
    return path;
}

} // namespace ajustor::fuzz
