#pragma once
// The window property store: values kept under a window name and a property
// name, in an initialization file, an XML file or the WinProp table, chosen by
// a property-type code (see propertytext.h for the codes and conversions).

#include "core/value.h"

#include <functional>

class QObject;

namespace ajustor {

/// Stores `value` under the window's and the property's names. False (after
/// its message) when the store fails, and at once, silently, while the
/// application context does not exist.
bool SaveProperty(const QString& windowName, const QString& propertyName, const Value& value,
                  const Value& propertyType = Value());

/// Reads a stored value into `value`, whose kind on entry says what the stored
/// text becomes (a value never saved gives 0, the empty date, false or the
/// empty text). When `propertyName` is the object path of a control with a
/// ControlSource setting, `*controlSource` tells whether the control should
/// take its value from that source instead (nothing stored, source set).
/// False as SaveProperty.
bool RetrieveProperty(const QString& windowName, const QString& propertyName, Value& value,
                      const Value& propertyType = Value(), bool* controlSource = nullptr);

/// Finds a control by its full object path ("window.container.control", any
/// letter case); the widget layer installs one. nullptr when none.
using ObjectPathResolver = std::function<QObject*(const QString& path)>;
void setObjectPathResolver(ObjectPathResolver resolver);

/// The folder of a file store, "ajustor" sub-folder included, with a trailing
/// separator; empty when the application context lacks it.
QString propertyFolder(int propertyType);
/// The file of a window in a file store (".bin" or ".xml"); characters that
/// would lead out of the folder are replaced.
QString propertyFilePath(const QString& folder, const QString& windowName, int propertyType);

} // namespace ajustor
