#include "xmlpropertyfile.h"

#include "propertytext.h"
#include "core/helpers.h"
#include "core/msgbox.h"
#include "platform/atomicfile.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace ajustor {

namespace {

const QString kRoot = QStringLiteral("properties");
const QString kRow = QStringLiteral("row");

int findRow(const QList<PropertyRow>& rows, const QString& window, const QString& property) {
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].name.trimmed() == window && rows[i].property.trimmed() == property)
            return i;
    return -1;
}

} // namespace

std::optional<QList<PropertyRow>> XmlPropertyFile::parse(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    QList<PropertyRow> rows;
    if (!xml.readNextStartElement() || xml.name() != kRoot)
        return std::nullopt;
    while (xml.readNextStartElement()) {
        if (xml.name() != kRow) {
            xml.skipCurrentElement();
            continue;
        }
        PropertyRow row;
        bool hasName = false;
        bool hasProperty = false;
        while (xml.readNextStartElement()) {
            const auto field = xml.name();
            if (field == QLatin1String("value") &&
                xml.attributes().value(QLatin1String("null")) == QLatin1String("true")) {
                xml.skipCurrentElement();
                continue;
            }
            const QString text = xml.readElementText();
            if (field == QLatin1String("name")) {
                row.name = text;
                hasName = true;
            } else if (field == QLatin1String("property")) {
                row.property = text;
                hasProperty = true;
            } else if (field == QLatin1String("value")) {
                row.value = text;
            } else if (field == QLatin1String("type")) {
                row.type = text;
            }
        }
        if (!hasName || !hasProperty)
            return std::nullopt;
        rows.append(row);
    }
    if (xml.hasError())
        return std::nullopt;
    return rows;
}

QByteArray XmlPropertyFile::serialize(const QList<PropertyRow>& rows) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(kRoot);
    for (const PropertyRow& row : rows) {
        xml.writeStartElement(kRow);
        xml.writeTextElement(QStringLiteral("name"), row.name);
        xml.writeTextElement(QStringLiteral("property"), row.property);
        if (row.value) {
            xml.writeTextElement(QStringLiteral("value"), *row.value);
        } else {
            xml.writeStartElement(QStringLiteral("value"));
            xml.writeAttribute(QStringLiteral("null"), QStringLiteral("true"));
            xml.writeEndElement();
        }
        xml.writeTextElement(QStringLiteral("type"), row.type.left(1));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

bool XmlPropertyFile::save(const QString& window, const QString& property, const QString& text, QChar type) {
    const QString cursorMessage =
        propertyMessage(propertymsg::cursorLead, property, window, QStringLiteral("."));
    auto fail = [&](const QString& error) {
        ErrorRecord record;
        record.message = error + QStringLiteral(": ") + path_;
        record.procedure = QStringLiteral("SaveProperty");
        ErrorDetails(record, cursorMessage);
        return false;
    };
    QList<PropertyRow> rows;
    QFile in(path_);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return fail(in.errorString());
        auto parsed = parse(in.readAll());
        if (!parsed)
            return fail(QStringLiteral("not a property file"));
        rows = std::move(*parsed);
    }
    int i = findRow(rows, window, property);
    if (i < 0) {
        rows.append(PropertyRow{});
        i = static_cast<int>(rows.size()) - 1;
    }
    rows[i] = PropertyRow{window, property, text, QString(type)};

    QString error;
    if (!platform::replaceFileAtomically(path_, serialize(rows), &error)) {
        ErrorRecord record;
        record.message = error + QStringLiteral(": ") + path_;
        record.procedure = QStringLiteral("SaveProperty");
        ErrorDetails(record, propertyMessage(propertymsg::saveLead, property, window));
        return false;
    }
    return true;
}

bool XmlPropertyFile::retrieve(const QString& window, const QString& property, QString& text,
                               bool& notFound) {
    QFile in(path_);
    if (!in.exists()) {
        text.clear();
        notFound = true;
        return true;
    }
    std::optional<QList<PropertyRow>> rows;
    if (in.open(QIODevice::ReadOnly))
        rows = parse(in.readAll());
    if (!rows) {
        MsgBox(propertymsg::fileLead + '"' + path_ + '"', 16, QStringLiteral("Atenção"));
        return false;
    }
    const int i = findRow(*rows, window, property);
    notFound = i < 0;
    text = i < 0 ? QString() : (*rows)[i].value.value_or(QString());
    return true;
}

} // namespace ajustor
