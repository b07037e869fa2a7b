// The file-backed registry's values file: any content, then one value set
// in it. A value the store accepts reads back byte for byte, the values of
// other names stay as they were, and the key stays usable.
#include "fuzz_support.h"

#include "platform/registry.h"

#include <QDir>
#include <QFile>

#include <limits>

using namespace ajustor;
using namespace ajustor::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [nameBytes, afterName] = fuzz::splitAt(fuzz::bytes(data, size), '\x01');
    auto [valueBytes, content] = fuzz::splitAt(afterName, '\x01');
    const QString name = QString::fromUtf8(nameBytes);
    const int type = valueBytes.isEmpty() ? 1 : uchar(valueBytes[0]) % 8;
    valueBytes.append('\0');

    static const QString root = fuzz::scratchFolder() + QStringLiteral("/registry");
    static const QString keyFolder = root + QStringLiteral("/HKEY_CURRENT_USER/Software/Fuzz");
    QDir().mkpath(keyFolder);
    {
        QFile f(keyFolder + QStringLiteral("/values.reg"));
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    constexpr int kAnySize = std::numeric_limits<int>::max();
    std::unique_ptr<Registry> store = makeFileRegistry(root);
    std::unique_ptr<RegistryKey> key =
        store->openKey(RegistryRoot::CurrentUser, QStringLiteral("Software\\Fuzz"), false);
    FUZZ_CHECK(key != nullptr);
    const QString other = name + QStringLiteral("_outro");
    const auto otherBefore = key->queryValue(other, kAnySize);

    if (key->setValue(name, type, valueBytes)) {
        FUZZ_CHECK(key->queryValue(name, kAnySize) == valueBytes);
        FUZZ_CHECK(key->queryValue(other, kAnySize) == otherBefore);
        // Whatever the file held, the key takes a plain value afterwards.
        FUZZ_CHECK(key->setValue(QStringLiteral("Sentinela"), 1, QByteArray("ok", 3)));
        FUZZ_CHECK(key->queryValue(QStringLiteral("Sentinela"), kAnySize) == QByteArray("ok", 3));
    }
    return 0;
}
