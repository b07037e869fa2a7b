#include "connectionstring.h"

#include <QRegularExpression>

namespace ajustor {

namespace {

bool addKey(QString& out, QLatin1String key, const QString& value, bool freeTds) {
    const std::optional<QString> encoded = encodeOdbcValue(value, freeTds);
    if (!encoded)
        return false;
    out += key;
    out += QLatin1Char('=');
    out += *encoded;
    out += QLatin1Char(';');
    return true;
}

} // namespace

QString quoteOdbcValue(const QString& value) {
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('{');
    for (const QChar c : value) {
        // A NUL would end the string for the driver; it has no meaning in a
        // setting, so it is dropped.
        if (c.isNull())
            continue;
        out += c;
        if (c == QLatin1Char('}'))
            out += QLatin1Char('}');
    }
    out += QLatin1Char('}');
    return out;
}

std::optional<QString> encodeOdbcValue(const QString& value, bool freeTds) {
    if (!freeTds || !value.contains(QLatin1Char('}')))
        return quoteOdbcValue(value);
    QString bare = value;
    bare.remove(QChar(0));
    if (bare.contains(QLatin1Char(';')) || bare.startsWith(QLatin1Char('{')) || bare.trimmed() != bare)
        return std::nullopt;
    return bare;
}

bool isFreeTdsDriver(const QString& driver) {
    return driver.contains(QLatin1String("freetds"), Qt::CaseInsensitive);
}

QString buildConnectionString(const ConnectionSettings& s) {
    QString out;
    const bool freeTds = isFreeTdsDriver(s.driver);
    bool ok = addKey(out, QLatin1String("Driver"), s.driver, freeTds);
    // FreeTDS takes the port as a key of its own; "host,port" is split so
    // that the port is never read as part of a host or instance name.
    static const QRegularExpression hostPort(QStringLiteral("^(.*[^,\\s])\\s*,\\s*(\\d{1,5})$"));
    const QRegularExpressionMatch m = hostPort.match(s.server.trimmed());
    if (freeTds && m.hasMatch()) {
        ok = addKey(out, QLatin1String("Server"), m.captured(1), freeTds) && ok;
        ok = addKey(out, QLatin1String("Port"), m.captured(2), freeTds) && ok;
    } else {
        ok = addKey(out, QLatin1String("Server"), s.server, freeTds) && ok;
    }
    ok = addKey(out, QLatin1String("Database"), s.database, freeTds) && ok;
    ok = addKey(out, QLatin1String("APP"), s.application, freeTds) && ok;
    if (!s.workstation.isEmpty())
        ok = addKey(out, QLatin1String("WSID"), s.workstation, freeTds) && ok;
    if (freeTds) {
        ok = addKey(out, QLatin1String("TDS_Version"), QStringLiteral("7.4"), freeTds) && ok;
        ok = addKey(out, QLatin1String("ClientCharset"), QStringLiteral("UTF-8"), freeTds) && ok;
    }
    if (s.trusted)
        ok = addKey(out, QLatin1String("Trusted_Connection"), QStringLiteral("Yes"), freeTds) && ok;
    return ok ? out : QString();
}

QByteArray credentialKeys(const QString& user, const QString& password, bool freeTds) {
    QString text;
    const bool ok = addKey(text, QLatin1String("UID"), user, freeTds) &&
                    addKey(text, QLatin1String("PWD"), password, freeTds);
    QByteArray out = ok ? text.toUtf8() : QByteArray();
    text.fill(QLatin1Char(' '));
    return out;
}

} // namespace ajustor
