/*
 * Implements the registry interface with the Windows registry API through native::WinRegistryKey.
 * WinRegistry opens a key and hands it to a WinKey, which owns it until destroyed. Texts go down
 * as UTF-8 with one terminator removed and come up with one added.
 */
#include "registry.h"

#include "platform/native/winregistry.h"

namespace ajustor::platform {

namespace {

std::string utf8(const QString& s) {
    return s.toStdString();
}

// The registry API's key, its texts handed on as UTF-8 with their
// terminator, as the file store does.
class WinKey final : public RegistryKey {
public:
    explicit WinKey(std::unique_ptr<native::WinRegistryKey> key) : key_(std::move(key)) {}

    std::optional<QByteArray> queryValue(const QString& name, int bufferSize) const override {
        // A negative size would turn into a huge size_t in the cast below.
        if (bufferSize <= 0)
            return std::nullopt;
        const auto text = key_->queryString(utf8(name), static_cast<size_t>(bufferSize));
        if (!text)
            return std::nullopt;
        QByteArray data = QByteArray::fromStdString(*text);
        data.append('\0');
        return data;
    }

    bool setValue(const QString& name, int type, const QByteArray& data) override {
        QByteArray bytes = data;
        // "abc" with its NUL goes down as 3 bytes; an empty array passes as the empty text.
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        return key_->setString(utf8(name), static_cast<unsigned long>(type), bytes.toStdString());
    }

    bool deleteSubKey(const QString& name) override { return key_->deleteSubKey(utf8(name)); }
    bool deleteValue(const QString& name) override { return key_->deleteValue(utf8(name)); }

private:
    std::unique_ptr<native::WinRegistryKey> key_;
};

class WinRegistry final : public Registry {
public:
    std::unique_ptr<RegistryKey> openKey(RegistryRoot root, const QString& keyPath, bool create) override {
        auto key = native::WinRegistryKey::open(root, utf8(keyPath), create);
        // WinKey's methods use key_ without a check, so a null key must not be wrapped.
        if (!key)
            return nullptr;
        return std::make_unique<WinKey>(std::move(key));
    }
};

} // namespace

Registry& platformRegistry() {
    // WinRegistry holds no state, so one instance serves all callers.
    static WinRegistry own;
    return own;
}

} // namespace ajustor::platform
