#pragma once
// Object paths and property values of windows and controls.

#include "core/value.h"
#include "core/valuevariant.h"

#include <QVariant>

class QObject;
class QWidget;

namespace ajustor {

class cform;

/// The chain of object names from the window down to the object, joined by
/// "."; unnamed objects and Qt's own inner widgets are left out.
QString fullObjectPath(const QObject* object);
/// The window a control lives on: the nearest cform above it, or else its
/// top-level widget.
QWidget* formOf(const QObject* object);
/// Finds an object by its full object path (any letter case) among the
/// top-level widgets; nullptr when none.
QObject* findByObjectPath(const QString& path);

/// A property value as a value; kinds without a value form read as their text.
Value variantToValue(const QVariant& v);

/// A window's busy flag: its Processando property, when it has one, is true.
bool isFormBusy(const QObject* control);

} // namespace ajustor
