/*
 * Turns saved settings into the login dialog's starting state and builds the SQL texts of its
 * database list. Each reader result passes through a converter, so both profiles end in the same
 * "1"/"2" authentication code that firstLoginField later tests. The functions keep no state; the
 * registry is reached only through the reader passed in.
 */
#include "loginrules.h"

#include "core/appcontext.h"

namespace ajustor {

// Only a blank starts a word: "ANA-MARIA LIMA" gives "Ana-maria Lima".
QString properCase(const QString& text) {
    QString out = text.toLower();
    bool wordStart = true;
    for (QChar& c : out) {
        if (c == ' ') {
            wordStart = true;
        } else {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        }
    }
    return out;
}

// The text is not trimmed, and a missing (empty) value gives "2".
QString authenticationFromWindowsFlag(const QString& value) {
    return value == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("2");
}

// Here an empty value gives "1", the reverse of the Windows flag; " .t. " still gives "2".
QString authenticationFromTrustedConnection(const QString& value) {
    return value.trimmed().compare(QLatin1String(".T."), Qt::CaseInsensitive) == 0 ? QStringLiteral("2")
                                                                                   : QStringLiteral("1");
}

LoginPrefill readLoginPrefill(int profile, const RegistryReader& read) {
    const RegistryKeys& keys = registryKeys();
    LoginPrefill p;
    if (profile == ProfileBackOffice) {
        p.registryKey = keys.cRegisterRetaguarda81;
        // An empty server name rejects the first key. The second is then taken unchecked, and all
        // values come from that one key, never a mix.
        if (read(p.registryKey, QStringLiteral("Server")).isEmpty())
            p.registryKey = keys.cRegisterRetaguarda80;
        p.authentication =
            authenticationFromTrustedConnection(read(p.registryKey, QStringLiteral("Trusted Connection")));
        p.server = read(p.registryKey, QStringLiteral("Server"));
        p.userName = properCase(read(p.registryKey, QStringLiteral("SQL User name")));
        p.database = read(p.registryKey, QStringLiteral("Database"));
    } else {
        p.registryKey = keys.cRegisterPOS;
        p.server = read(p.registryKey, QStringLiteral("Server"));
        p.authentication =
            authenticationFromWindowsFlag(read(p.registryKey, QStringLiteral("Windows authentication")));
        p.userName = properCase(read(p.registryKey, QStringLiteral("User name")));
        p.database = read(p.registryKey, QStringLiteral("Database"));
    }
    return p;
}

// Doubling keeps a "]" from ending the identifier early: a]b becomes [a]]b].
QString quoteIdentifier(const QString& name) {
    return '[' + QString(name).replace(']', QLatin1String("]]")) + ']';
}

QString databaseListStatement() {
    return QStringLiteral("Select Name From Master.DBO.SysDatabases Order By Name");
}

QString databaseProbeStatement(const QString& database) {
    const QString db = quoteIdentifier(database);
    // One arg call fills both %1 marks. The count is of table and column pairs, so three tables
    // with five names can give 15 at most.
    return QStringLiteral(
               "Select Count(*) As Total From %1.DBO.SysObjects O Inner Join %1.DBO.SysColumns C On C.Id = "
               "O.Id"
               " Where O.Type = 'U' And O.Name In ('Loja_Venda', 'Loja_Venda_Produtos', 'Loja_Venda_Pgto')"
               " And C.Name In ('Codigo_Filial', 'Terminal', 'Data', 'Lancamento_Caixa', 'Ticket')")
        .arg(db);
}

LoginField firstLoginField(const QString& server, const QString& authentication, const QString& userName) {
    if (server.trimmed().isEmpty())
        return LoginField::Server;
    // Any code other than exactly "2", even an empty one, follows the SQL Server path.
    const bool windows = authentication == QLatin1String("2");
    if (userName.trimmed().isEmpty())
        return windows ? LoginField::Authentication : LoginField::UserName;
    return windows ? LoginField::Login : LoginField::Password;
}

} // namespace ajustor
