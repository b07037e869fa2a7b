#pragma once
// Global names: a window created by name is reachable under that name until
// it is released.

#include <QObject>
#include <QPointer>
#include <QString>

namespace ajustor {

void setGlobalObject(const QString& name, QObject* object);
QObject* globalObject(const QString& name);
void clearGlobalObject(const QString& name);

} // namespace ajustor
