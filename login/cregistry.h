#pragma once
// The registry settings store: text values under the key named by the global
// strRegistryKey in the current user's part of the registry. Keeps no state:
// every call opens the key, does its work and closes it again.

#include "core/value.h"

#include <QObject>
#include <QString>

namespace ajustor {

class cregistry : public QObject {
    Q_OBJECT
public:
    /// Bytes a value may take with its terminating NUL; longer values read as
    /// empty text.
    static constexpr int ReadBufferSize = 512;

    explicit cregistry(QObject* parent = nullptr);

    /// The text of a value below strRegistryKey ("Sub\\Key\\Name" reaches into
    /// sub-keys), trimmed; empty when there is none. The key is created when
    /// missing; when it cannot be opened the store's message is shown.
    Q_INVOKABLE QString LoadRegistry(const QString& valuePath) const;
    /// Writes a value (logical true as "1", false as "0", null as empty text)
    /// with the given type (REG_SZ, 1, when null). False, writing nothing,
    /// for a text of 512 bytes or more, which reading could not give back.
    bool SaveRegistry(const QString& valuePath, const ajustor::Value& value,
                      const ajustor::Value& valueType = {}) const;
    /// Deletes a direct sub-key of strRegistryKey.
    bool DeleteRegistryKey(const QString& subKey) const;
    /// Deletes a value directly under strRegistryKey.
    bool DeleteRegistryValue(const QString& valueName) const;
    /// Reads under a full path that starts with its root
    /// ("HKEY_LOCAL_MACHINE\\Software\\..."); strRegistryKey is not used.
    QString GetSingleRegistryValue(const QString& fullKeyPath, const QString& valueName) const;

    /// Key path and value name of a value path below a base key.
    struct ValuePath {
        QString key;
        QString name;
    };
    static ValuePath splitValuePath(const QString& baseKey, const QString& valuePath);
};

} // namespace ajustor
