#include "inifile.h"

#include <QFile>

#include <windows.h>

#include <string>
#include <vector>

namespace ajustor::platform {

namespace {
std::wstring wide(const QString& s) {
    return s.toStdWString();
}

QString lastErrorText() {
    wchar_t* text = nullptr;
    const DWORD code = GetLastError();
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString out = text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("error %1").arg(code);
    LocalFree(text);
    return out;
}
} // namespace

bool readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                       QString& result, const QString& filePath, QString* error) {
    if (QFile::exists(filePath)) {
        QFile probe(filePath);
        if (!probe.open(QIODevice::ReadOnly)) {
            if (error)
                *error = probe.errorString();
            return false;
        }
    }
    const std::wstring s = wide(section), k = wide(key), d = wide(defaultValue), p = wide(filePath);
    // The system cuts a value to the buffer; grow it until the value fits.
    for (DWORD size = 1024; size <= (1u << 20); size *= 2) {
        std::vector<wchar_t> buffer(size);
        const DWORD n =
            GetPrivateProfileStringW(s.c_str(), k.c_str(), d.c_str(), buffer.data(), size, p.c_str());
        if (n < size - 1) {
            result = QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(n));
            return true;
        }
    }
    if (error)
        *error = QStringLiteral("value too long");
    return false;
}

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& filePath, QString* error) {
    if (!isStorableSection(section, error) || !isStorableEntry(key, value, error))
        return false;
    if (!WritePrivateProfileStringW(wide(section).c_str(), wide(key).c_str(),
                                    wide(storedProfileValue(value)).c_str(), wide(filePath).c_str())) {
        if (error)
            *error = lastErrorText();
        return false;
    }
    return true;
}

} // namespace ajustor::platform
