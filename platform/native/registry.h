#pragma once
// The registry's current-user part and its siblings, in UTF-8 texts. On
// Windows the registry API; elsewhere a file-backed store under the user's
// configuration folder (format below), which builds on every system.
//
// File-backed store
// -----------------
// Folder: $AJUSTOR_REGISTRY_DIR when set, else <XDG config home>/ajustor/registry
// (usually ~/.config/ajustor/registry). Each root is a sub-folder named as the
// root (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS);
// each key is a folder below it, one per backslash-separated part of the key
// path; the values of a key live in the file "values.reg" inside its folder:
//
//     ; comment lines start with ";" or "#"
//     "Server"="LOJA01\\SQLEXPRESS"
//     "Windows authentication"="0"
//     "Count"=type(4):"12"
//
// UTF-8 text, one value per line: a quoted name, "=", and a quoted text in
// which a backslash and a double quote are written \\ and \" . A value of a
// type other than a string (REG_SZ, 1) carries its type number as type(N):.
// Key and value names match in any letter case, as on Windows. Lines that do
// not follow the format are ignored; a values file larger than 1 MiB is not
// read (the key then holds no values).

#include "platform/native/registryroot.h"

#include <memory>
#include <optional>
#include <string>

namespace ajustor::platform::native {

/// An open key; closing happens when the handle is destroyed.
class RegistryKey {
public:
    virtual ~RegistryKey();
    /// The text of a string value when its UTF-8 bytes and a terminating NUL
    /// fit into bufferSize bytes, as a reader with a buffer of that size gets
    /// it; nullopt when the value does not exist or does not fit.
    virtual std::optional<std::string> queryString(const std::string& name, size_t bufferSize) const = 0;
    /// Writes a value of the given type holding `text` and its terminator;
    /// false for a name or a text that is not UTF-8.
    virtual bool setString(const std::string& name, unsigned long type, const std::string& text) = 0;
    /// Deletes a direct sub-key that has no sub-keys of its own.
    virtual bool deleteSubKey(const std::string& name) = 0;
    virtual bool deleteValue(const std::string& name) = 0;
};

class Registry {
public:
    virtual ~Registry();
    /// Opens a key; with create, a key that does not exist is created, empty
    /// (RegCreateKeyEx), otherwise it must exist (RegOpenKeyEx). nullptr when
    /// the key cannot be opened or created. An empty path is the root itself.
    virtual std::unique_ptr<RegistryKey> openKey(RegistryRoot root, const std::string& keyPath,
                                                 bool create) = 0;
};

/// The platform's own: the registry API on Windows, the file-backed store on
/// registryStoreFolder() elsewhere (the folder is read when first needed).
Registry& platformRegistry();
/// The file-backed store on a given folder, on every system.
std::unique_ptr<Registry> makeFileRegistry(const std::string& folder);
/// Folder of the file-backed store of this user.
std::string registryStoreFolder();
/// Root folder name, as written in full key paths ("HKEY_CURRENT_USER").
std::string registryRootName(RegistryRoot root);

} // namespace ajustor::platform::native
