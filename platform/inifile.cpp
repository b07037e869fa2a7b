/*
 * Wraps the native profile functions for Qt callers, converting texts to UTF-8 and passing the
 * native reason back through answer. Texts bound for the file are also checked for lone surrogates
 * here, because after the conversion the native code could no longer see them.
 */
#include "inifile.h"

#include "nativetext.h"
#include "platform/native/profile.h"

namespace ajustor::platform {

namespace {

// The reason is taken by reference, so a native call in the same argument list has filled it
// before it is read here.
bool answer(bool ok, const std::string& reason, QString* error) {
    if (!ok && error)
        *error = fromUtf8(reason);
    return ok;
}

// A lone surrogate has no UTF-8 form: it would reach the file changed.
bool hasUtf8Form(std::initializer_list<const QString*> texts, QString* error) {
    for (const QString* t : texts)
        if (!t->isValidUtf16())
            return answer(false, "invalid character in an initialization-file entry", error);
    return true;
}

} // namespace

bool readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                       QString& result, const QString& filePath, QString* error) {
    std::string text, reason;
    // On failure the caller's result keeps its former value.
    if (!native::readProfileString(utf8(section), utf8(key), utf8(defaultValue), text, utf8(filePath),
                                   &reason))
        return answer(false, reason, error);
    result = fromUtf8(text);
    return true;
}

bool isStorableEntry(const QString& key, const QString& value, QString* error) {
    std::string reason;
    // The format check runs first and stops the chain, so a text with both problems reports the
    // native reason.
    return answer(native::isStorableEntry(utf8(key), utf8(value), &reason), reason, error) &&
           hasUtf8Form({&key, &value}, error);
}

bool isStorableSection(const QString& section, QString* error) {
    std::string reason;
    return answer(native::isStorableSection(utf8(section), &reason), reason, error) &&
           hasUtf8Form({&section}, error);
}

QString storedProfileValue(const QString& value) {
    return fromUtf8(native::storedProfileValue(utf8(value)));
}

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& filePath, QString* error) {
    // This must come before utf8 is applied, while the surrogate can still be recognised.
    if (!hasUtf8Form({&section, &key, &value}, error))
        return false;
    std::string reason;
    return answer(native::writeProfileString(utf8(section), utf8(key), utf8(value), utf8(filePath), &reason),
                  reason, error);
}

} // namespace ajustor::platform
