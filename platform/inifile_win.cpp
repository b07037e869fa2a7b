/*
 * Reads and writes single keys through the native Windows profile functions, with texts passed as
 * UTF-8 strings. A write is checked, then quoted where needed, then stored; a read sets the result
 * only on success.
 */
#include "inifile.h"

#include "platform/native/winprofile.h"

namespace ajustor::platform {

bool readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                       QString& result, const QString& filePath, QString* error) {
    std::string text, reason;
    if (!native::readProfileString(section.toStdString(), key.toStdString(), defaultValue.toStdString(), text,
                                   filePath.toStdString(), &reason)) {
        if (error)
            *error = QString::fromStdString(reason);
        return false;
    }
    result = QString::fromStdString(text);
    return true;
}

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& filePath, QString* error) {
    // Each check fills the error itself, so the first refusal is the one reported.
    if (!isStorableSection(section, error) || !isStorableEntry(key, value, error))
        return false;
    std::string reason;
    // Quoting keeps edge blanks that the reader would trim: a value of one blank is stored as a
    // blank between quotes.
    if (!native::writeProfileString(section.toStdString(), key.toStdString(),
                                    storedProfileValue(value).toStdString(), filePath.toStdString(),
                                    &reason)) {
        if (error)
            *error = QString::fromStdString(reason);
        return false;
    }
    return true;
}

} // namespace ajustor::platform
