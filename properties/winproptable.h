#pragma once
// Properties in the WinProp table, through statement execution with bound
// parameters (names, property and value never enter the statement text).

#include "propertybackend.h"

namespace ajustor {

class WinPropTable : public PropertyBackend {
public:
    bool save(const QString& window, const QString& property, const QString& text, QChar type) override;
    bool retrieve(const QString& window, const QString& property, QString& text, bool& notFound) override;
};

} // namespace ajustor
