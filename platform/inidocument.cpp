/*
 * Passes calls on to the native document, converting text to UTF-8 on the way in and back on the
 * way out. Changes stay in memory until the caller writes toBytes somewhere.
 */
#include "inidocument.h"

#include "nativetext.h"

namespace ajustor::platform {

std::optional<IniDocument> IniDocument::parse(const QByteArray& data) {
    auto doc = native::IniDocument::parse(bytes(data));
    if (!doc)
        return std::nullopt;
    return IniDocument(std::move(*doc));
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    const auto v = doc_.value(utf8(section), utf8(key));
    // An absent key stays distinct from a key with an empty value, which gives an empty string.
    if (!v)
        return std::nullopt;
    return fromUtf8(*v);
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    doc_.setValue(utf8(section), utf8(key), utf8(value));
}

QByteArray IniDocument::toBytes() const {
    return byteArray(doc_.toBytes());
}

} // namespace ajustor::platform
