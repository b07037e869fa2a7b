/*
 * Puts the Qt registry interface on top of the registry in platform/native: names and paths go
 * down as UTF-8, values come back as bytes with a NUL appended. NativeRegistry opens a key and
 * wraps it in a NativeKey, which owns it until destroyed. registry() looks at the installed
 * pointer on each call and falls back to the platform's own.
 */
#include "registry.h"

#include "nativetext.h"
#include "platform/native/registry.h"

namespace ajustor::platform {

RegistryKey::~RegistryKey() = default;
Registry::~Registry() = default;

QString registryRootName(RegistryRoot root) {
    return fromUtf8(native::registryRootName(root));
}

QString registryStoreFolder() {
    return fromUtf8(native::registryStoreFolder());
}

namespace {

// The native key's texts handed on as UTF-8 with their terminator.
class NativeKey final : public RegistryKey {
public:
    explicit NativeKey(std::unique_ptr<native::RegistryKey> key) : key_(std::move(key)) {}

    std::optional<QByteArray> queryValue(const QString& name, int bufferSize) const override {
        // Tested before the cast, since a negative int would become a huge size_t.
        if (bufferSize <= 0)
            return std::nullopt;
        const auto text = key_->queryString(utf8(name), static_cast<size_t>(bufferSize));
        if (!text)
            return std::nullopt;
        QByteArray data = byteArray(*text);
        // The interface promises the terminating NUL, so "abc" goes out as 4 bytes.
        data.append('\0');
        return data;
    }

    bool setValue(const QString& name, int type, const QByteArray& data) override {
        if (!name.isValidUtf16())
            return false; // a lone surrogate has no UTF-8 form
        QByteArray text = data;
        // At most one NUL is taken off; data that comes without a terminator is stored whole.
        if (text.endsWith('\0'))
            text.chop(1);
        return key_->setString(utf8(name), static_cast<unsigned long>(type), bytes(text));
    }

    bool deleteSubKey(const QString& name) override { return key_->deleteSubKey(utf8(name)); }
    bool deleteValue(const QString& name) override { return key_->deleteValue(utf8(name)); }

private:
    std::unique_ptr<native::RegistryKey> key_;
};

class NativeRegistry final : public Registry {
public:
    explicit NativeRegistry(native::Registry& registry) : registry_(registry) {}
    explicit NativeRegistry(std::unique_ptr<native::Registry> own) : own_(std::move(own)), registry_(*own_) {}

    std::unique_ptr<RegistryKey> openKey(RegistryRoot root, const QString& keyPath, bool create) override {
        auto key = registry_.openKey(root, utf8(keyPath), create);
        if (!key)
            return nullptr;
        return std::make_unique<NativeKey>(std::move(key));
    }

private:
    // Must stay declared before registry_: members are initialized in declaration order, and the
    // owning constructor binds registry_ to *own_. Null when the registry is borrowed.
    std::unique_ptr<native::Registry> own_;
    native::Registry& registry_;
};

// Not owned; whoever installs an object must replace it here before destroying it.
Registry* g_installed = nullptr;

} // namespace

std::unique_ptr<Registry> makeFileRegistry(const QString& folder) {
    return std::make_unique<NativeRegistry>(native::makeFileRegistry(utf8(folder)));
}

Registry& platformRegistry() {
    static NativeRegistry own(native::platformRegistry());
    return own;
}

Registry& registry() {
    return g_installed ? *g_installed : platformRegistry();
}

void setRegistry(Registry* implementation) {
    g_installed = implementation;
}

} // namespace ajustor::platform
