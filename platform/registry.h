#pragma once
// The registry's current-user part and its siblings, as the registry store of
// the login reads them, with Qt's types: native/registry.h (the registry API
// on Windows, elsewhere a file-backed store whose format it tells).

#include "platform/native/registryroot.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace ajustor::platform {

/// An open key; closing happens when the handle is destroyed.
class RegistryKey {
public:
    virtual ~RegistryKey();
    /// Reads a value into a buffer of bufferSize bytes (what RegQueryValueEx
    /// does): the value's bytes with its terminating NUL, or nullopt when the
    /// value does not exist or does not fit into the buffer.
    virtual std::optional<QByteArray> queryValue(const QString& name, int bufferSize) const = 0;
    /// Writes a value: data holds the text and its terminating NUL.
    virtual bool setValue(const QString& name, int type, const QByteArray& data) = 0;
    /// Deletes a direct sub-key that has no sub-keys of its own.
    virtual bool deleteSubKey(const QString& name) = 0;
    virtual bool deleteValue(const QString& name) = 0;
};

class Registry {
public:
    virtual ~Registry();
    /// Opens a key; with create, a key that does not exist is created, empty
    /// (RegCreateKey), otherwise it must exist (RegOpenKey). nullptr when the
    /// key cannot be opened or created. An empty path is the root itself.
    virtual std::unique_ptr<RegistryKey> openKey(RegistryRoot root, const QString& keyPath, bool create) = 0;
};

/// The installed implementation (the platform's own unless a test set one).
Registry& registry();
/// The platform's own: the registry API on Windows, the file-backed store elsewhere.
Registry& platformRegistry();
/// Installs an implementation (nullptr restores the platform's own); the
/// caller keeps ownership.
void setRegistry(Registry* implementation);

/// The file-backed store on a given folder, on every platform (the
/// platform's own outside Windows uses registryStoreFolder()). Tests build
/// one on a temporary folder.
std::unique_ptr<Registry> makeFileRegistry(const QString& folder);
/// Folder of the file-backed store of this user.
QString registryStoreFolder();

/// Root folder name, as written in full key paths ("HKEY_CURRENT_USER").
QString registryRootName(RegistryRoot root);

} // namespace ajustor::platform
