/*
 * Saves and reads window properties in the store that a numeric code selects: 3 is the WinProp
 * table, other codes are files whose folder follows from the code's tens. SaveProperty and
 * RetrieveProperty settle the code, build a backend for that one call and convert between Value
 * and stored text. Both need the application context. The installed path resolver serves
 * RetrieveProperty alone, to find the control whose ControlSource it checks.
 */
#include "propertystore.h"

#include "inipropertyfile.h"
#include "propertytext.h"
#include "core/appcontext.h"
#include "core/helpers.h"
#include "core/msgbox.h"
#include "winproptable.h"
#include "xmlpropertyfile.h"

#include <QDir>
#include <QObject>
#include <QVariant>
#include <memory>

namespace ajustor {

namespace {

// Created at first use, so a resolver can be set whatever the order in which static objects are
// initialized.
ObjectPathResolver& resolver() {
    static ObjectPathResolver r;
    return r;
}

bool showFolderMessage(const QString& property, const QString& window) {
    MsgBox(propertyMessage(propertymsg::folderLead, property, window), 16, QStringLiteral("Atenção"));
    return false;
}

// The store for a code; nullptr (after the folder message) when its folder
// is not known. `create` makes the folder when it is missing.
std::unique_ptr<PropertyBackend> backendFor(int code, const QString& window, const QString& property,
                                            bool create) {
    // Must come before the folder lookup, which would treat 3 as a file store in AppDataDir, since
    // 3 / 10 is 0.
    if (code == 3)
        return std::make_unique<WinPropTable>();
    const QString folder = propertyFolder(code);
    if (folder.isEmpty()) {
        showFolderMessage(property, window);
        return nullptr;
    }
    // Reading passes false, so looking up a property leaves no new folder behind.
    if (create)
        QDir().mkpath(folder); // a failure shows up as the write's own error
    const QString path = propertyFilePath(folder, window, code);
    if (isIniPropertyType(code))
        return std::make_unique<IniPropertyFile>(path);
    return std::make_unique<XmlPropertyFile>(path);
}

} // namespace

void setObjectPathResolver(ObjectPathResolver r) {
    resolver() = std::move(r);
}

QString propertyFolder(int propertyType) {
    const AppContext* ctx = Ajustor();
    if (!ctx)
        return {};
    QString base;
    // Integer division groups the codes by tens: 12 / 10 is 1 and selects WinTempDir. Codes from
    // 40 up have no folder.
    switch (propertyType / 10) {
    case 0:
        base = ctx->AppDataDir;
        break;
    case 1:
        base = ctx->WinTempDir;
        break;
    case 2:
        base = ctx->SystemDir;
        break;
    case 3:
        base = ctx->SysTempDir;
        break;
    default:
        return {};
    }
    if (base.trimmed().isEmpty())
        return {};
    QString folder = withTrailingSeparator(base);
    // Code 12 ends in "ajustor/", while code 22 uses SystemDir itself.
    if (propertyType < 20)
        folder += QStringLiteral("ajustor/");
    return folder;
}

QString propertyFilePath(const QString& folder, const QString& windowName, int propertyType) {
    // Window names are object names, but nothing in a name may point the
    // store at another folder.
    QString name = windowName;
    // Separators, the colon and control characters each become "_", so "a/b:c" gives "a_b_c".
    for (QChar& c : name)
        if (c == '/' || c == '\\' || c == ':' || c.unicode() < 32)
            c = '_';
    // The empty name becomes "_", "." becomes "__" and ".." becomes "___".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name.replace('.', '_').prepend('_');
    return folder + name +
           (isIniPropertyType(propertyType) ? QStringLiteral(".bin") : QStringLiteral(".xml"));
}

bool SaveProperty(const QString& windowName, const QString& propertyName, const Value& value,
                  const Value& propertyType) {
    // Without the context propertyFolder returns an empty text and backendFor would show its
    // message; this test keeps the call silent.
    if (!Ajustor())
        return false;
    const int code = settlePropertyType(propertyType);
    const QChar type = propertyTypeLetter(value);
    const QString text = propertyStoredText(value);
    auto backend = backendFor(code, windowName, propertyName, true);
    return backend && backend->save(windowName, propertyName, text, type);
}

bool RetrieveProperty(const QString& windowName, const QString& propertyName, Value& value,
                      const Value& propertyType, bool* controlSource) {
    if (!Ajustor())
        return false;
    const int code = settlePropertyType(propertyType);
    auto backend = backendFor(code, windowName, propertyName, false);
    if (!backend)
        return false;
    QString text;
    bool notFound = false;
    if (!backend->retrieve(windowName, propertyName, text, notFound))
        return false;
    // The old value is read for its kind before it is overwritten. On the failure returns above,
    // the caller's value is left as it was.
    value = propertyFromStoredText(text, value);

    // The flag is written only if a resolver is set, it finds the control and the control has the
    // property; otherwise the caller's initial value stays, so it should be set beforehand.
    if (controlSource && resolver()) {
        if (QObject* control = resolver()(propertyName)) {
            const QVariant source = control->property("ControlSource");
            if (source.isValid())
                *controlSource = notFound && !source.toString().trimmed().isEmpty();
        }
    }
    return true;
}

} // namespace ajustor
