/*
 * Keeps properties in one initialization file, each as its text followed by "|" and a type letter.
 * save writes that form; retrieve cuts the suffix off and does not hand the letter on. Both report
 * a failure before they return false, and use the window name just for that message.
 */
#include "inipropertyfile.h"

#include "platform/inifile.h"
#include "propertytext.h"
#include "core/helpers.h"

namespace ajustor {

PropertyBackend::~PropertyBackend() = default;

namespace {
const QString kSection = QStringLiteral("Init");

void report(const QString& procedure, const QString& error, const QString& message) {
    ErrorRecord record;
    record.message = error;
    record.procedure = procedure;
    ErrorDetails(record, message);
}
} // namespace

bool IniPropertyFile::save(const QString& window, const QString& property, const QString& text, QChar type) {
    QString error;
    if (!platform::writeProfileString(kSection, property, text + '|' + type, path_, &error)) {
        report(QStringLiteral("SaveProperty"), error + QStringLiteral(": ") + path_,
               propertyMessage(propertymsg::saveLead, property, window));
        return false;
    }
    return true;
}

bool IniPropertyFile::retrieve(const QString& window, const QString& property, QString& text,
                               bool& notFound) {
    QString error;
    QString raw;
    if (!platform::readProfileString(kSection, property, QString(), raw, path_, &error)) {
        report(QStringLiteral("RetrieveProperty"), error + QStringLiteral(": ") + path_,
               propertyMessage(propertymsg::retrieveLead, property, window));
        return false;
    }
    // The "|" counts only as the last character but one: "a|b|C" gives "a|b", and a value without
    // such a suffix is taken whole.
    text = raw.size() >= 2 && raw[raw.size() - 2] == '|' ? raw.left(raw.size() - 2) : raw;
    // The default passed above is empty, so a missing key and a stored empty text both set
    // notFound.
    notFound = text.isEmpty();
    return true;
}

} // namespace ajustor
