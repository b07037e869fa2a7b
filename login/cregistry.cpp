/*
 * Reads, writes and deletes settings in the registry through the platform layer. Loading and
 * saving split a value path into key and name below the global strRegistryKey, so callers must set
 * that first; the delete methods open that key directly, and GetSingleRegistryValue() takes a full
 * path instead. A key that cannot be opened shows one common message and gives empty text or
 * false. Both readers share readText(), whose buffer size also limits what SaveRegistry() accepts.
 */
#include "cregistry.h"

#include "core/appcontext.h"
#include "core/msgbox.h"
#include "platform/registry.h"

namespace ajustor {

using platform::RegistryKey;
using platform::RegistryRoot;

namespace {

const char* const kAccessMessage = "Não foi possível acessar o registro do terminal.";

void showAccessFailure() {
    MsgBox(QString::fromUtf8(kAccessMessage), 16, QStringLiteral("Atenção"));
}

// What the query gives back, up to (not including) the terminating NUL, and
// trimmed. A value that does not fit the read buffer reads as empty text.
QString readText(const RegistryKey& key, const QString& name) {
    const std::optional<QByteArray> data = key.queryValue(name, cregistry::ReadBufferSize);
    if (!data)
        return {};
    QByteArray bytes = *data;
    // Stored data may or may not carry its terminator: "abc" followed by a NUL and leftovers gives
    // "abc", and data without a NUL is taken whole.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes).trimmed();
}

} // namespace

cregistry::cregistry(QObject* parent) : QObject(parent) {}

// The last backslash separates key from name: base "Base" with "Sub\Key\Name" gives key
// "Base\Sub\Key" and name "Name". Without a backslash the name lies directly under the base, and
// an empty base adds no leading backslash.
cregistry::ValuePath cregistry::splitValuePath(const QString& baseKey, const QString& valuePath) {
    const qsizetype last = valuePath.lastIndexOf('\\');
    if (last < 0)
        return {baseKey, valuePath};
    const QString sub = valuePath.left(last);
    return {baseKey.isEmpty() ? sub : baseKey + '\\' + sub, valuePath.mid(last + 1)};
}

QString cregistry::LoadRegistry(const QString& valuePath) const {
    const ValuePath path = splitValuePath(registryKeys().strRegistryKey, valuePath);
    const std::unique_ptr<RegistryKey> key =
        platform::registry().openKey(RegistryRoot::CurrentUser, path.key, true);
    if (!key) {
        showAccessFailure();
        return {};
    }
    return readText(*key, path.name);
}

bool cregistry::SaveRegistry(const QString& valuePath, const Value& value, const Value& valueType) const {
    QString text;
    // Logical values are tested first so that they are stored as digits, not as their text form.
    if (value.isLogical())
        text = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    else if (!value.isNull())
        text = value.isText() ? value.toText() : value.textForm();
    const int type = valueType.isNumeric() ? static_cast<int>(valueType.toInt()) : 1;
    // The limit counts UTF-8 bytes, not letters. 255 letters of two bytes each make 510, or 511
    // with the NUL, and fit; 256 make 513 and are refused.
    QByteArray data = text.toUtf8();
    data.append('\0'); // stored with its terminator
    // Reading takes only values that fit its buffer: a longer one would be
    // written and then read back as an empty text.
    if (data.size() > ReadBufferSize)
        return false;

    const ValuePath path = splitValuePath(registryKeys().strRegistryKey, valuePath);
    const std::unique_ptr<RegistryKey> key =
        platform::registry().openKey(RegistryRoot::CurrentUser, path.key, true);
    if (!key) {
        showAccessFailure();
        return false;
    }
    return key->setValue(path.name, type, data);
}

// Opens with false where loading and saving pass true, so a missing base key is not created just
// to delete below it.
bool cregistry::DeleteRegistryKey(const QString& subKey) const {
    const std::unique_ptr<RegistryKey> key =
        platform::registry().openKey(RegistryRoot::CurrentUser, registryKeys().strRegistryKey, false);
    if (!key) {
        showAccessFailure();
        return false;
    }
    return key->deleteSubKey(subKey);
}

bool cregistry::DeleteRegistryValue(const QString& valueName) const {
    const std::unique_ptr<RegistryKey> key =
        platform::registry().openKey(RegistryRoot::CurrentUser, registryKeys().strRegistryKey, false);
    if (!key) {
        showAccessFailure();
        return false;
    }
    return key->deleteValue(valueName);
}

QString cregistry::GetSingleRegistryValue(const QString& fullKeyPath, const QString& valueName) const {
    const qsizetype first = fullKeyPath.indexOf('\\');
    // The root name is compared in upper case, so "hkey_users\X" opens X under Users. A root not
    // listed below falls back to the current user, and its first part is still cut off.
    const QString rootName = (first < 0 ? fullKeyPath : fullKeyPath.left(first)).toUpper();
    const QString keyPath = first < 0 ? QString() : fullKeyPath.mid(first + 1);
    RegistryRoot root = RegistryRoot::CurrentUser;
    if (rootName == QLatin1String("HKEY_CLASSES_ROOT"))
        root = RegistryRoot::ClassesRoot;
    else if (rootName == QLatin1String("HKEY_LOCAL_MACHINE"))
        root = RegistryRoot::LocalMachine;
    else if (rootName == QLatin1String("HKEY_USERS"))
        root = RegistryRoot::Users;
    const std::unique_ptr<RegistryKey> key = platform::registry().openKey(root, keyPath, false);
    if (!key) {
        showAccessFailure();
        return {};
    }
    return readText(*key, valueName);
}

} // namespace ajustor
