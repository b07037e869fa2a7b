#pragma once
// Qt's texts to and from the UTF-8 of platform/native.

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace ajustor::platform {

inline std::string utf8(const QString& text) {
    return text.toStdString();
}

/// Every character as written: QString::fromUtf8 would drop a leading
/// U+FEFF as if it were the mark at the start of a file, and a name or value
/// that starts with one would then never be found or read back.
QString fromUtf8(std::string_view text);

inline std::string bytes(const QByteArray& data) {
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

inline QByteArray byteArray(std::string_view data) {
    return QByteArray(data.data(), static_cast<qsizetype>(data.size()));
}

} // namespace ajustor::platform
