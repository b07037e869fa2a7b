#include "connectionstring.h"

#include <QRegularExpression>

namespace ajustor {

namespace {

bool put(QString& out, QChar c) {
    out += c;
    return true;
}

bool put(LockedText& out, QChar c) {
    return out.append(c);
}

// The one place of the rules, for settings (into a QString) and for
// credentials (into locked memory). A NUL would end the string for the
// driver and has no meaning in a setting, so it is dropped.
template <typename Out> bool writeValue(Out& out, QStringView value, bool freeTds) {
    if (freeTds && value.contains(u'}')) {
        // The FreeTDS parser ends a braced value at its first "}": written
        // bare, which is safe only without ";", a leading "{" or edge blanks.
        qsizetype first = 0;
        qsizetype last = value.size() - 1;
        while (value[first].isNull())
            ++first;
        while (value[last].isNull())
            --last;
        if (value.contains(u';') || value[first] == u'{' || value[first].isSpace() || value[last].isSpace())
            return false;
        for (const QChar c : value)
            if (!c.isNull() && !put(out, c))
                return false;
        return true;
    }
    if (!put(out, u'{'))
        return false;
    for (const QChar c : value) {
        if (c.isNull())
            continue;
        if (!put(out, c) || (c == u'}' && !put(out, c)))
            return false;
    }
    return put(out, u'}');
}

template <typename Out> bool addKey(Out& out, QStringView key, QStringView value, bool freeTds) {
    for (const QChar c : key)
        if (!put(out, c))
            return false;
    return put(out, u'=') && writeValue(out, value, freeTds) && put(out, u';');
}

} // namespace

QString quoteOdbcValue(QStringView value) {
    QString out;
    out.reserve(value.size() + 2);
    writeValue(out, value, false);
    return out;
}

std::optional<QString> encodeOdbcValue(QStringView value, bool freeTds) {
    QString out;
    if (!writeValue(out, value, freeTds))
        return std::nullopt;
    return out;
}

bool isFreeTdsDriver(const QString& driver) {
    return driver.contains(QLatin1String("freetds"), Qt::CaseInsensitive);
}

QString buildConnectionString(const ConnectionSettings& s) {
    QString out;
    const bool freeTds = isFreeTdsDriver(s.driver);
    bool ok = addKey(out, u"Driver", s.driver, freeTds);
    // FreeTDS takes the port as a key of its own; "host,port" is split so
    // that the port is never read as part of a host or instance name.
    static const QRegularExpression hostPort(QStringLiteral("^(.*[^,\\s])\\s*,\\s*(\\d{1,5})$"));
    const QRegularExpressionMatch m = hostPort.match(s.server.trimmed());
    if (freeTds && m.hasMatch()) {
        ok = addKey(out, u"Server", m.captured(1), freeTds) && ok;
        ok = addKey(out, u"Port", m.captured(2), freeTds) && ok;
    } else {
        ok = addKey(out, u"Server", s.server, freeTds) && ok;
    }
    ok = addKey(out, u"Database", s.database, freeTds) && ok;
    ok = addKey(out, u"APP", s.application, freeTds) && ok;
    if (!s.workstation.isEmpty())
        ok = addKey(out, u"WSID", s.workstation, freeTds) && ok;
    if (freeTds) {
        ok = addKey(out, u"TDS_Version", u"7.4", freeTds) && ok;
        ok = addKey(out, u"ClientCharset", u"UTF-8", freeTds) && ok;
    }
    if (s.trusted)
        ok = addKey(out, u"Trusted_Connection", u"Yes", freeTds) && ok;
    return ok ? out : QString();
}

bool appendCredentials(LockedText& out, QStringView user, QStringView password, bool freeTds) {
    return addKey(out, u"UID", user, freeTds) && addKey(out, u"PWD", password, freeTds);
}

qsizetype credentialsCapacity(qsizetype userLength, qsizetype passwordLength) {
    // Two keys of three letters, "=", braces and ";" each; "}" doubled at most.
    return 2 * (3 + 1 + 2 + 1) + 2 * (userLength + passwordLength);
}

} // namespace ajustor
