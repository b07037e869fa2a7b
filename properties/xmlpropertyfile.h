#pragma once
// Properties in an XML file: every property of one window as rows of name,
// property, value (may be null) and type.

#include "propertybackend.h"

#include <QList>
#include <optional>

namespace ajustor {

struct PropertyRow {
    QString name;
    QString property;
    std::optional<QString> value; // nullopt: null
    QString type;
};

class XmlPropertyFile : public PropertyBackend {
public:
    explicit XmlPropertyFile(QString filePath) : path_(std::move(filePath)) {}
    bool save(const QString& window, const QString& property, const QString& text, QChar type) override;
    bool retrieve(const QString& window, const QString& property, QString& text, bool& notFound) override;

    /// The rows of a file's content; nullopt when it is not a property file
    /// (not well-formed, another root, a row without name or property).
    static std::optional<QList<PropertyRow>> parse(const QByteArray& bytes);
    /// The content of a file of these rows; nullopt when the writer fails.
    /// Rows must hold only what XML can (see save).
    static std::optional<QByteArray> serialize(const QList<PropertyRow>& rows);

private:
    QString path_;
};

} // namespace ajustor
