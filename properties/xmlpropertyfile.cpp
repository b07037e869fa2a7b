/*
 * Keeps properties in a small XML file, reading and rewriting it as a whole. Saving checks the
 * texts, parses the current rows, replaces or appends one of them, serializes the list and swaps
 * the file. Retrieving parses the same way and picks one row. No rows are cached between calls, so
 * each call sees the file as it is at that moment. A missing file counts as an empty one, while an
 * unreadable file stops the call, so its content is not overwritten.
 */
#include "xmlpropertyfile.h"

#include "core/helpers.h"
#include "core/msgbox.h"
#include "platform/atomicfile.h"
#include "propertytext.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace ajustor {

namespace {

const QString kRoot = QStringLiteral("properties");
const QString kRow = QStringLiteral("row");

// Names match trimmed on both sides, so that a name with blanks around it
// finds the row it was saved in.
int findRow(const QList<PropertyRow>& rows, const QString& window, const QString& property) {
    // The first match wins, so if a file holds the same pair twice, reading and saving both use
    // the earlier row.
    const QString w = window.trimmed();
    const QString p = property.trimmed();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].name.trimmed() == w && rows[i].property.trimmed() == p)
            return i;
    return -1;
}

// XML has no form for NUL and the other control characters but tab, line
// feed and carriage return, for lone surrogates, U+FFFE and U+FFFF.
bool xmlCanHold(const QString& text) {
    if (!text.isValidUtf16())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            return false;
    }
    return true;
}

// A carriage return goes as a character reference: written as it is, the
// reader would turn it, and CR LF, into a line feed.
void writeTextElement(QXmlStreamWriter& xml, const QString& element, const QString& text) {
    xml.writeStartElement(element);
    // The text "a", CR, LF, "b" splits into "a" and LF "b", and the reference is written between
    // them. Empty parts matter: a text that is only CR gives two of them and so one reference.
    const QStringList parts = text.split('\r');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        xml.writeCharacters(parts[i]);
    }
    xml.writeEndElement();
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
            // Skipping leaves row.value as nullopt. An empty value element without the attribute
            // goes on to readElementText and gives an empty text, so null and empty stay distinct.
            if (field == QLatin1String("value") &&
                xml.attributes().value(QLatin1String("null")) == QLatin1String("true")) {
                xml.skipCurrentElement();
                continue;
            }
            // A child element inside a field puts the reader into its error state, and the check
            // after the loops then rejects the whole content. Fields with unknown names are read
            // and dropped.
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
        // One incomplete row rejects the file. Dropping it instead would lose it for good at the
        // next save, which writes only the parsed rows.
        if (!hasName || !hasProperty)
            return std::nullopt;
        rows.append(row);
    }
    // readNextStartElement returns false at the end of an element and on an error alike, so
    // content that was cut short is told from a complete file only here.
    if (xml.hasError())
        return std::nullopt;
    return rows;
}

std::optional<QByteArray> XmlPropertyFile::serialize(const QList<PropertyRow>& rows) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(kRoot);
    for (const PropertyRow& row : rows) {
        xml.writeStartElement(kRow);
        writeTextElement(xml, QStringLiteral("name"), row.name);
        writeTextElement(xml, QStringLiteral("property"), row.property);
        if (row.value) {
            writeTextElement(xml, QStringLiteral("value"), *row.value);
        } else {
            // Writes null as an empty element with an attribute, the form that parse tests for.
            xml.writeStartElement(QStringLiteral("value"));
            xml.writeAttribute(QStringLiteral("null"), QStringLiteral("true"));
            xml.writeEndElement();
        }
        // Only the first letter is kept, so a longer type read from a file is shortened when the
        // file is next saved.
        writeTextElement(xml, QStringLiteral("type"), row.type.left(1));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError())
        return std::nullopt;
    return out;
}

bool XmlPropertyFile::save(const QString& window, const QString& property, const QString& text, QChar type) {
    // Returns false so that callers can report and leave in one statement. The two helpers below
    // differ in the message: fail is for trouble reading the existing file, refuse for content or
    // output that cannot be written.
    const auto report = [&](const QString& message, const QString& error) {
        ErrorRecord record;
        record.message = error + QStringLiteral(": ") + path_;
        record.procedure = QStringLiteral("SaveProperty");
        ErrorDetails(record, message);
        return false;
    };
    const auto fail = [&](const QString& error) {
        return report(propertyMessage(propertymsg::cursorLead, property, window, QStringLiteral(".")), error);
    };
    const auto refuse = [&](const QString& error) {
        return report(propertyMessage(propertymsg::saveLead, property, window), error);
    };
    // Tested before the file is opened, so a refused text leaves the existing file as it was.
    if (!xmlCanHold(window) || !xmlCanHold(property) || !xmlCanHold(text))
        return refuse(QStringLiteral("character that an XML file cannot hold"));
    QList<PropertyRow> rows;
    QFile in(path_);
    // No file yet means starting from an empty list, and the first save then creates it.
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
    // The whole row is replaced, type included, and the names are stored as passed, with their
    // blanks.
    rows[i] = PropertyRow{window, property, text, QString(type)};

    const std::optional<QByteArray> bytes = serialize(rows);
    if (!bytes)
        return refuse(QStringLiteral("XML writer failed"));
    QString error;
    // The new content is complete in memory before the path is touched, so a writer failure above
    // leaves the old file in place.
    if (!platform::replaceFileAtomically(path_, *bytes, &error))
        return refuse(error);
    return true;
}

bool XmlPropertyFile::retrieve(const QString& window, const QString& property, QString& text,
                               bool& notFound) {
    QFile in(path_);
    // A missing file is an ordinary "not found", with a true result and no message.
    if (!in.exists()) {
        text.clear();
        notFound = true;
        return true;
    }
    std::optional<QList<PropertyRow>> rows;
    if (in.open(QIODevice::ReadOnly))
        rows = parse(in.readAll());
    // Covers both a file that would not open and one that did not parse. text and notFound keep
    // whatever the caller had in them.
    if (!rows) {
        MsgBox(propertymsg::fileLead + '"' + path_ + '"', 16, QStringLiteral("Atenção"));
        return false;
    }
    const int i = findRow(*rows, window, property);
    notFound = i < 0;
    // A null value reads as empty text with notFound false, so the caller can tell it from a
    // missing row only by that flag.
    text = i < 0 ? QString() : (*rows)[i].value.value_or(QString());
    return true;
}

} // namespace ajustor
