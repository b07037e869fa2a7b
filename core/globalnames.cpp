/*
 * Keeps objects under trimmed, lower-cased names. The table holds QPointers, so a destroyed object
 * reads as null, like a name that was never set.
 */
#include "globalnames.h"

#include <QHash>

namespace ajustor {

namespace {
QHash<QString, QPointer<QObject>>& names()
{
    static QHash<QString, QPointer<QObject>> n;
    return n;
}
} // namespace

void setGlobalObject(const QString& name, QObject* object) { names().insert(name.trimmed().toLower(), object); }

QObject* globalObject(const QString& name) { return names().value(name.trimmed().toLower()).data(); }

void clearGlobalObject(const QString& name) { names().remove(name.trimmed().toLower()); }

} // namespace ajustor
