#pragma once
// Building ODBC connection strings. Every value is quoted by ODBC's brace
// rule, so no server, database, user or password can add or change a key.

#include "lockedtext.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace ajustor {

/// What a connection string carries, apart from the credentials.
struct ConnectionSettings {
    QString driver = QStringLiteral(AJUSTOR_ODBC_DRIVER);
    QString server;      ///< "host", "host\instance" or "host,port"
    QString database;    ///< empty: the login's default database
    QString application; ///< the name the server shows for the client program
    QString workstation; ///< empty: no workstation identity
    bool trusted = false;
};

/// The value in braces, each "}" doubled: {a;b} for a;b, {x}}y} for x}y.
QString quoteOdbcValue(QStringView value);

/// The value as the driver's parser reads it back unchanged, or nullopt when
/// it cannot be written safely. The FreeTDS parser ends a braced value at
/// the first "}" (it knows no "}}"), so a value holding "}" is written bare
/// when it holds no ";" and neither starts with "{" nor has blanks at its
/// ends; any other value with "}" is refused. Other drivers use
/// quoteOdbcValue.
std::optional<QString> encodeOdbcValue(QStringView value, bool freeTds);

/// True for the FreeTDS driver (by name), whose keys and options differ from
/// the Microsoft driver's.
bool isFreeTdsDriver(const QString& driver);

/// The connection string without user and password: the one the program
/// keeps and may show. Empty when a value cannot be written safely.
QString buildConnectionString(const ConnectionSettings& settings);

/// Appends "UID={..};PWD={..};", written as encodeOdbcValue writes values,
/// straight into the locked text, so that no other copy of the password is
/// made. False when a value cannot be written safely or does not fit.
bool appendCredentials(LockedText& out, QStringView user, QStringView password, bool freeTds);
/// The most characters appendCredentials may add for these lengths.
qsizetype credentialsCapacity(qsizetype userLength, qsizetype passwordLength);

} // namespace ajustor
