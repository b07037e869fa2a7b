#include "connectionstring.h"

#include <QRegularExpression>

namespace ajustor {

namespace {

void addKey(QString& out, QLatin1String key, const QString& value)
{
    out += key;
    out += QLatin1Char('=');
    out += quoteOdbcValue(value);
    out += QLatin1Char(';');
}

} // namespace

QString quoteOdbcValue(const QString& value)
{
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

bool isFreeTdsDriver(const QString& driver) { return driver.contains(QLatin1String("freetds"), Qt::CaseInsensitive); }

QString buildConnectionString(const ConnectionSettings& s)
{
    QString out;
    addKey(out, QLatin1String("Driver"), s.driver);
    const bool freeTds = isFreeTdsDriver(s.driver);
    // FreeTDS takes the port as a key of its own; "host,port" is split so
    // that the port is never read as part of a host or instance name.
    static const QRegularExpression hostPort(QStringLiteral("^(.*[^,\\s])\\s*,\\s*(\\d{1,5})$"));
    const QRegularExpressionMatch m = hostPort.match(s.server.trimmed());
    if (freeTds && m.hasMatch()) {
        addKey(out, QLatin1String("Server"), m.captured(1));
        addKey(out, QLatin1String("Port"), m.captured(2));
    } else {
        addKey(out, QLatin1String("Server"), s.server);
    }
    addKey(out, QLatin1String("Database"), s.database);
    addKey(out, QLatin1String("APP"), s.application);
    if (!s.workstation.isEmpty())
        addKey(out, QLatin1String("WSID"), s.workstation);
    if (freeTds) {
        addKey(out, QLatin1String("TDS_Version"), QStringLiteral("7.4"));
        addKey(out, QLatin1String("ClientCharset"), QStringLiteral("UTF-8"));
    }
    if (s.trusted)
        addKey(out, QLatin1String("Trusted_Connection"), QStringLiteral("Yes"));
    return out;
}

QByteArray credentialKeys(const QString& user, const QString& password)
{
    QString text;
    addKey(text, QLatin1String("UID"), user);
    addKey(text, QLatin1String("PWD"), password);
    QByteArray out = text.toUtf8();
    text.fill(QLatin1Char(' '));
    return out;
}

} // namespace ajustor
