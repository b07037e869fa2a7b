#pragma once
// Building ODBC connection strings. Every value is quoted by ODBC's brace
// rule, so no server, database, user or password can add or change a key.

#include <QByteArray>
#include <QString>
#include <optional>

namespace ajustor {

/// What a connection string carries, apart from the credentials.
struct ConnectionSettings {
    QString driver = QStringLiteral("FreeTDS");
    QString server;      ///< "host", "host\instance" or "host,port"
    QString database;    ///< empty: the login's default database
    QString application; ///< the name the server shows for the client program
    QString workstation; ///< empty: no workstation identity
    bool trusted = false;
};

/// The value in braces, each "}" doubled: {a;b} for a;b, {x}}y} for x}y.
QString quoteOdbcValue(const QString& value);

/// The value as the driver's parser reads it back unchanged, or nullopt when
/// it cannot be written safely. The FreeTDS parser ends a braced value at
/// the first "}" (it knows no "}}"), so a value holding "}" is written bare
/// when it holds no ";" and neither starts with "{" nor has blanks at its
/// ends; any other value with "}" is refused. Other drivers use
/// quoteOdbcValue.
std::optional<QString> encodeOdbcValue(const QString& value, bool freeTds);

/// True for the FreeTDS driver (by name), whose keys and options differ from
/// the Microsoft driver's.
bool isFreeTdsDriver(const QString& driver);

/// The connection string without user and password: the one the program
/// keeps and may show. Empty when a value cannot be written safely.
QString buildConnectionString(const ConnectionSettings& settings);

/// "UID={..};PWD={..};" as UTF-8, appended only inside the open call; empty
/// when a value cannot be written safely. The caller wipes the result.
QByteArray credentialKeys(const QString& user, const QString& password, bool freeTds);

} // namespace ajustor
