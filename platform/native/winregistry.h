#pragma once
// The registry API (Windows only), behind the interface of registry.h.

#include "platform/native/registry.h"

namespace ajustor::platform::native {

class WinRegistryKey final : public RegistryKey {
public:
    /// Opens a key (see Registry::openKey): RegCreateKeyEx with create,
    /// RegOpenKeyEx without.
    static std::unique_ptr<WinRegistryKey> open(RegistryRoot root, const std::string& path, bool create);
    ~WinRegistryKey() override;
    WinRegistryKey(const WinRegistryKey&) = delete;
    WinRegistryKey& operator=(const WinRegistryKey&) = delete;

    /// String values only (REG_SZ or REG_EXPAND_SZ); the limit is on the
    /// UTF-8 bytes, not on the UTF-16 ones the registry holds.
    std::optional<std::string> queryString(const std::string& name, size_t bufferSize) const override;
    bool setString(const std::string& name, unsigned long type, const std::string& text) override;
    bool deleteSubKey(const std::string& name) override;
    bool deleteValue(const std::string& name) override;

private:
    explicit WinRegistryKey(void* key) : key_(key) {}
    void* key_; // HKEY
};

} // namespace ajustor::platform::native
