#pragma once
// The registry API (Windows only), in UTF-8 texts.

#include "platform/native/registryroot.h"

#include <memory>
#include <optional>
#include <string>

namespace ajustor::platform::native {

/// An open key; closing happens when the handle is destroyed.
class WinRegistryKey {
public:
    /// Opens a key; with create, a key that does not exist is created, empty
    /// (RegCreateKeyEx), otherwise it must exist (RegOpenKeyEx). nullptr when
    /// the key cannot be opened or created. An empty path is the root itself.
    static std::unique_ptr<WinRegistryKey> open(RegistryRoot root, const std::string& path, bool create);
    ~WinRegistryKey();
    WinRegistryKey(const WinRegistryKey&) = delete;
    WinRegistryKey& operator=(const WinRegistryKey&) = delete;

    /// The text of a string value (REG_SZ or REG_EXPAND_SZ) when its UTF-8
    /// bytes and a terminating NUL fit into bufferSize bytes, as a reader with
    /// a buffer of that size gets it; nullopt when the value does not exist,
    /// is not a string or does not fit.
    std::optional<std::string> queryString(const std::string& name, size_t bufferSize) const;
    /// Writes a value of the given type holding `text` and its terminator.
    bool setString(const std::string& name, unsigned long type, const std::string& text);
    /// Deletes a direct sub-key that has no sub-keys of its own.
    bool deleteSubKey(const std::string& name);
    bool deleteValue(const std::string& name);

private:
    explicit WinRegistryKey(void* key) : key_(key) {}
    void* key_; // HKEY
};

} // namespace ajustor::platform::native
