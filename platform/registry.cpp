#include "registry.h"

#include "atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ajustor::platform {

RegistryKey::~RegistryKey() = default;
Registry::~Registry() = default;

QString registryRootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case RegistryRoot::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case RegistryRoot::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RegistryRoot::Users:
        return QStringLiteral("HKEY_USERS");
    }
    return QStringLiteral("HKEY_CURRENT_USER");
}

QString registryStoreFolder() {
    const QString overridden = qEnvironmentVariable("AJUSTOR_REGISTRY_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/ajustor/registry");
}

namespace {

constexpr qint64 kMaxValuesFile = 1024 * 1024;
const QString kValuesFile = QStringLiteral("values.reg");

struct Line {
    QString raw;
    bool isValue = false;
    QString name;
    int type = 1;
    QString text;
};

// Reads a quoted text starting at pos (which must hold '"'); pos ends after
// the closing quote. False when the text is not properly quoted.
bool readQuoted(const QString& s, qsizetype& pos, QString& out) {
    if (pos >= s.size() || s[pos] != '"')
        return false;
    ++pos;
    out.clear();
    while (pos < s.size()) {
        const QChar c = s[pos++];
        if (c == '"')
            return true;
        if (c == '\\') {
            if (pos >= s.size())
                return false;
            const QChar e = s[pos++];
            if (e != '\\' && e != '"')
                return false;
            out += e;
        } else {
            out += c;
        }
    }
    return false;
}

QString quoted(const QString& s) {
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

Line parseLine(const QString& raw) {
    Line line;
    line.raw = raw;
    const QString s = raw.trimmed();
    if (s.isEmpty() || s.startsWith(';') || s.startsWith('#'))
        return line;
    qsizetype pos = 0;
    QString name;
    if (!readQuoted(s, pos, name) || name.contains(QChar(0)) || name.contains('\n'))
        return line;
    while (pos < s.size() && s[pos].isSpace())
        ++pos;
    if (pos >= s.size() || s[pos] != '=')
        return line;
    ++pos;
    while (pos < s.size() && s[pos].isSpace())
        ++pos;
    int type = 1;
    if (s.mid(pos, 5).compare(QLatin1String("type("), Qt::CaseInsensitive) == 0) {
        const qsizetype close = s.indexOf(QLatin1String("):"), pos);
        if (close < 0)
            return line;
        bool ok = false;
        type = s.mid(pos + 5, close - pos - 5).toInt(&ok);
        if (!ok)
            return line;
        pos = close + 2;
    }
    QString text;
    if (!readQuoted(s, pos, text))
        return line;
    if (!s.mid(pos).trimmed().isEmpty())
        return line;
    line.isValue = true;
    line.name = name;
    line.type = type;
    line.text = text;
    return line;
}

QString formatLine(const QString& name, int type, const QString& text) {
    QString out = quoted(name) + '=';
    if (type != 1)
        out += QStringLiteral("type(%1):").arg(type);
    return out + quoted(text);
}

// A key or value name that the file store can hold without leaving its folder.
bool validPart(const QString& part) {
    return !part.isEmpty() && part.size() <= 255 && part != QLatin1String(".") &&
           part != QLatin1String("..") && !part.contains('/') && !part.contains(QChar(0));
}

// The sub-folder of dir named like name in any letter case.
QString findChildFolder(const QString& dir, const QString& name) {
    const QStringList entries = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir + '/' + e;
    return {};
}

class FileKey final : public RegistryKey {
public:
    explicit FileKey(QString dir) : dir_(std::move(dir)) {}

    std::optional<QByteArray> queryValue(const QString& name, int bufferSize) const override {
        bool readable = false;
        const QList<Line> lines = load(readable);
        for (const Line& l : lines) {
            if (l.isValue && l.name.compare(name, Qt::CaseInsensitive) == 0) {
                QByteArray data = l.text.toUtf8();
                data.append('\0');
                if (data.size() > bufferSize)
                    return std::nullopt;
                return data;
            }
        }
        return std::nullopt;
    }

    bool setValue(const QString& name, int type, const QByteArray& data) override {
        // What the file cannot give back is refused: a name that is no
        // text, and bytes that are not UTF-8 (they would read back changed).
        if (name.contains(QChar(0)) || name.contains('\n') || !name.isValidUtf16())
            return false;
        QByteArray bytes = data;
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        if (!QByteArrayView(bytes).isValidUtf8())
            return false;
        bool readable = false;
        QList<Line> lines = load(readable);
        if (!readable)
            return false;
        const QString text = QString::fromUtf8(bytes);
        if (text.contains('\n') || text.contains('\r'))
            return false; // one value per line
        const QString formatted = formatLine(name, type, text);
        bool replaced = false;
        for (Line& l : lines) {
            if (l.isValue && l.name.compare(name, Qt::CaseInsensitive) == 0) {
                l.raw = formatted;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            lines.append(parseLine(formatted));
        return save(lines);
    }

    bool deleteSubKey(const QString& name) override {
        if (!validPart(name))
            return false;
        const QString sub = findChildFolder(dir_, name);
        if (sub.isEmpty())
            return false;
        QDir d(sub);
        if (!d.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
            return false; // a key with sub-keys is not deleted
        QFile::remove(sub + '/' + kValuesFile);
        return QDir(dir_).rmdir(QFileInfo(sub).fileName());
    }

    bool deleteValue(const QString& name) override {
        bool readable = false;
        QList<Line> lines = load(readable);
        if (!readable)
            return false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].isValue && lines[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                lines.removeAt(i);
                return save(lines);
            }
        }
        return false;
    }

private:
    // The lines of the values file; readable is false when the file exists
    // but cannot be read or is too large (it is then never rewritten).
    QList<Line> load(bool& readable) const {
        QList<Line> lines;
        QFile f(dir_ + '/' + kValuesFile);
        readable = true;
        if (!f.exists())
            return lines;
        if (f.size() > kMaxValuesFile || !f.open(QIODevice::ReadOnly)) {
            readable = false;
            return lines;
        }
        const QByteArray all = f.read(kMaxValuesFile + 1);
        if (all.size() > kMaxValuesFile) {
            readable = false;
            return lines;
        }
        const QString text = QString::fromUtf8(all);
        const QStringList raw = text.split('\n');
        for (qsizetype i = 0; i < raw.size(); ++i) {
            QString r = raw[i];
            if (r.endsWith('\r'))
                r.chop(1);
            if (i == raw.size() - 1 && r.isEmpty())
                break;
            lines.append(parseLine(r));
        }
        return lines;
    }

    bool save(const QList<Line>& lines) const {
        QByteArray out;
        for (const Line& l : lines)
            out += l.raw.toUtf8() + '\n';
        if (out.size() > kMaxValuesFile)
            return false; // the reader would take the key for one without values
        return replaceFileAtomically(dir_ + '/' + kValuesFile, out);
    }

    QString dir_;
};

class FileRegistry final : public Registry {
public:
    explicit FileRegistry(QString folder) : folder_(std::move(folder)) {}

    std::unique_ptr<RegistryKey> openKey(RegistryRoot root, const QString& keyPath, bool create) override {
        if (folder_.isEmpty())
            return nullptr;
        QString dir = folder_ + '/' + registryRootName(root);
        // The roots always exist, as they do on Windows.
        if (!QDir().mkpath(dir))
            return nullptr;
        const QStringList parts = keyPath.split('\\', Qt::SkipEmptyParts);
        for (const QString& part : parts) {
            if (!validPart(part))
                return nullptr;
            QString next = findChildFolder(dir, part);
            if (next.isEmpty()) {
                if (!create)
                    return nullptr;
                next = dir + '/' + part;
                if (!QDir(dir).mkdir(part))
                    return nullptr;
            }
            dir = next;
        }
        return std::make_unique<FileKey>(dir);
    }

private:
    QString folder_;
};

Registry* g_installed = nullptr;

} // namespace

std::unique_ptr<Registry> makeFileRegistry(const QString& folder) {
    return std::make_unique<FileRegistry>(folder);
}

Registry& registry() {
    return g_installed ? *g_installed : platformRegistry();
}

void setRegistry(Registry* implementation) {
    g_installed = implementation;
}

} // namespace ajustor::platform
