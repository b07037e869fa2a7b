#pragma once
// Properties in an initialization file: section "Init", key = property name,
// value = stored text, "|" and the type letter.

#include "propertybackend.h"

namespace ajustor {

class IniPropertyFile : public PropertyBackend {
public:
    explicit IniPropertyFile(QString filePath) : path_(std::move(filePath)) {}
    bool save(const QString& window, const QString& property, const QString& text, QChar type) override;
    bool retrieve(const QString& window, const QString& property, QString& text, bool& notFound) override;

private:
    QString path_;
};

} // namespace ajustor
