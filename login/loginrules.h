#pragma once
// The rules of the login dialog that need no window: which saved settings
// pre-fill it, how they are converted, and the statements of the database
// listing.

#include <QString>
#include <QStringList>
#include <functional>

namespace ajustor {

/// Profile options of the dialog.
enum LoginProfile { ProfileStore = 1, ProfileBackOffice = 2 };

/// The values that pre-fill the dialog.
struct LoginPrefill {
    QString server;
    QString authentication; // "1" SQL Server, "2" Windows
    QString userName;       // proper-cased
    QString database;
    QString registryKey; // the key the values were read from
    bool operator==(const LoginPrefill&) const = default;
};

/// First letter of each blank-separated word upper case, the others lower case.
QString properCase(const QString& text);
/// The store system writes "Windows authentication": exactly "0" is SQL Server.
QString authenticationFromWindowsFlag(const QString& value);
/// The back-office writes "Trusted Connection" as a logical literal: ".T." is Windows.
QString authenticationFromTrustedConnection(const QString& value);

/// Reads a value below a key (the registry store reads below strRegistryKey,
/// so the reader is told which key to set first).
using RegistryReader = std::function<QString(const QString& key, const QString& valueName)>;
/// The pre-fill of a profile, reading in the order the saved settings are
/// read by the dialog.
LoginPrefill readLoginPrefill(int profile, const RegistryReader& read);

/// The places the dialog can open with the focus in.
enum class LoginField { Server, Authentication, UserName, Password, Login };
/// Where the user types first: the first empty field in the dialog's order
/// (server, user name, password). The password is never pre-filled, so with
/// SQL Server authentication and a server and user name it is the password.
/// Under Windows authentication user name and password are not typed: an
/// empty user name is fetched by choosing the mode in the authentication
/// field, so that field; otherwise "Entrar". Never the database list: entering
/// it reads the list from the server, which must not happen before the user
/// asks for it.
LoginField firstLoginField(const QString& server, const QString& authentication, const QString& userName);

/// A database name as a quoted identifier: [name] with "]" doubled.
QString quoteIdentifier(const QString& name);
/// The catalogue query of the listing.
QString databaseListStatement();
/// The probe of one database: the number of matching table columns.
QString databaseProbeStatement(const QString& database);
/// A probed database is offered when exactly this many columns match.
constexpr int QualifyingColumnCount = 8;

} // namespace ajustor
