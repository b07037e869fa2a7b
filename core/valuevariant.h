#pragma once
// Between the program's values and Qt's property values.

#include "value.h"

#include <QVariant>
#include <optional>

namespace ajustor {

/// The value a Qt property value holds; nullopt for an invalid variant and
/// for kinds that have no value form (objects, lists).
std::optional<Value> valueFromVariant(const QVariant& v);

/// The Qt property value of a value (null gives an invalid variant; a
/// decimal stays the value itself, exact).
QVariant valueToVariant(const Value& v);

} // namespace ajustor
